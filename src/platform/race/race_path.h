// Scene markers of a race track: path nodes (the racing line), checkpoints and grid slots.
#pragma once

#include "platform/engine/component.h"

namespace slammed {

void RegisterRaceTypes();

// One node of the racing line. The race uses every active node of the loaded scenes in scene
// order (put them under one parent, in driving order). A racer passes a node when it comes within
// `radius` of it on the ground plane, and only in order; the computer-driven cars steer through
// the nodes and aim for `targetSpeed`. The node's rotation is the heading a respawned car gets.
// Keep `radius` at or above the rigs' AI reach distance (8 m by default), or computer-driven cars
// may turn for the next node before they pass this one.
class RacePathNode : public Component {
 public:
  float targetSpeed = 100;  // km/h
  float radius = 10;        // m
};

enum class CheckpointType { SpeedTrap, TimeCheckpoint };

// A checkpoint of every lap: its object carries a trigger collider. Every active checkpoint of
// the loaded scenes, in scene order, is on each racer's list. Both kinds add `timeToAdd` seconds
// to the racer's clock when registered; a speed trap also records the racer's speed.
class RaceCheckpoint : public Component {
 public:
  CheckpointType checkpointType = CheckpointType::TimeCheckpoint;
  float timeToAdd = 0;  // seconds
};

// A starting position: the racer is placed at its object's position and rotation. Slots are
// used in scene order.
class RaceGridSlot : public Component {};

}  // namespace slammed
