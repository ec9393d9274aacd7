// What the options panels ask of the engine's display and of the scene's save controller.
#pragma once

#include <string_view>

namespace slammed {

class SaveController;
class World;

namespace options_detail {

// Quality codes and resolution codes both run 0..3.
inline bool CodigoValido(int code) { return code >= 0 && code <= 3; }
// A saved quality, resolution or control code outside 0..3 reads as `padrao`, with one logged line.
int CodigoGuardado(int code, int padrao, std::string_view what);
// A side of a display, in pixels: anything from 1 to this is a size a screen can have.
inline constexpr int kLadoMaximo = 100000;

// Sets the engine's quality level (the code is the level index).
void DefinirQualidade(World& world, int level);
// Sets the game's resolution, full screen.
void DefinirResolucao(World& world, int width, int height);

// The native size every resolution code is a share of: the one the options screen captured
// ("Resolucao_Largura" x "Resolucao_Altura"), else the display's own. Reads only.
void TamanhoNativo(World& world, int& largura, int& altura);
// Sets the size resolution code `codigo` gives on the native size; false (nothing set) for a
// code outside 0..3. The one rule of both options panels.
bool AplicarCodigoResolucao(World& world, int codigo);

// The scene's save controller; throws MissingPartError naming `who` when the loaded scenes have none.
SaveController& SaveControllerFor(std::string_view who);

}  // namespace options_detail
}  // namespace slammed
