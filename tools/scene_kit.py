# Helpers that write the shipped scene files: object nodes, widgets and bindings as JSON.
import json

NO_ARG = object()

# Component types to leave out (and bindings aimed at them); set by make_scenes.py --skip.
SKIP = set()


def bind(target, type_, handler, arg=NO_ARG):
    b = {"target": target, "type": type_, "handler": handler}
    if arg is not NO_ARG:
        b["arg"] = arg
    return b


def comp(type_, **fields):
    """A component; dotted field names are written as keyword names with '__' for '.'."""
    return {"type": type_, "fields": {k.replace("__", "."): v for k, v in fields.items()}}


def node(name, *components, children=(), active=None, pos=None, rot=None, scale=None, tag=None, layer=None,
         comment=None):
    n = {"name": name}
    if comment:
        n["comment"] = comment
    if tag:
        n["tag"] = tag
    if layer:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = list(pos)
    if rot is not None:
        n["rotation"] = list(rot)
    if scale is not None:
        n["scale"] = list(scale)
    comps = [c for c in components if c]
    if comps:
        n["components"] = comps
    kids = [c for c in children if c]
    if kids:
        n["children"] = kids
    return n


def instance(template, name, pos=None, rot=None, active=None, overrides=(), layer=None, tag=None):
    n = {"template": template, "name": name}
    if tag:
        n["tag"] = tag
    if layer:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = list(pos)
    if rot is not None:
        n["rotation"] = list(rot)
    if overrides:
        n["overrides"] = list(overrides)
    return n


def override(type_, obj=None, **fields):
    o = {}
    if obj:
        o["object"] = obj
    o["type"] = type_
    o["fields"] = {k.replace("__", "."): v for k, v in fields.items()}
    return o


# ---- user-interface widgets ----

def rect(x=0, y=0, w=100, h=40, anchor=None):
    f = {"anchoredPosition": [x, y], "size": [w, h]}
    if anchor is not None:
        f["anchor"] = list(anchor)
    return {"type": "RectTransform", "fields": f}


def image(sprite=None, color=None, fill=None):
    f = {}
    if sprite is not None:
        f["sprite"] = sprite
    if color is not None:
        f["color"] = list(color)
    if fill is not None:
        f["fillAmount"] = fill
    return {"type": "Image", "fields": f}


def label(text):
    return {"type": "Text", "fields": {"text": text}}


def panel(name, children, x=0, y=0, w=1280, h=720, active=None, sprite=None, extra=(), comment=None):
    return node(name, rect(x, y, w, h), image(sprite) if sprite else None, *extra, children=children,
                active=active, comment=comment)


def text(name, t, x=0, y=0, w=200, h=40, active=None, extra=()):
    return node(name, rect(x, y, w, h), label(t), *extra, active=active)


def button(name, text_, on_click, x=0, y=0, w=160, h=50, active=None, sprite="UI/Botao", extra=(), children=(),
           interactable=None):
    fields = {"onClick": on_click} if on_click else {}
    if interactable is not None:
        fields["interactable"] = interactable
    return node(name, rect(x, y, w, h), image(sprite), {"type": "Button", "fields": fields}, label(text_), *extra,
                children=children, active=active)


def slider(name, lo, hi, value, on_change, x=0, y=0, w=300, h=30, whole=False, active=None):
    f = {"minValue": lo, "maxValue": hi, "value": value, "onValueChanged": on_change}
    if whole:
        f["wholeNumbers"] = True
    return node(name, rect(x, y, w, h), {"type": "Slider", "fields": f}, active=active)


def toggle(name, text_, on_change, is_on=False, group=None, x=0, y=0, w=200, h=40, active=None, extra=()):
    f = {"isOn": is_on, "onValueChanged": on_change}
    if group:
        f["group"] = group
    return node(name, rect(x, y, w, h), image("UI/Caixa"), {"type": "Toggle", "fields": f}, label(text_), *extra,
                active=active)


def switch(hide=(), show=()):
    return {"type": "PanelSwitch", "fields": {"hide": list(hide), "show": list(show)}}


def apply_switch(path):
    return bind(path, "PanelSwitch", "Apply")


# ---- writing ----

def _strip(value):
    """Drops components and bindings of skipped types."""
    if isinstance(value, dict):
        if "type" in value and value.get("type") in SKIP and ("fields" in value or "handler" in value):
            return None
        out = {}
        for k, v in value.items():
            s = _strip(v)
            if s is None and v is not None:
                continue
            out[k] = s
        if "type" in out and out.get("fields") == {}:
            del out["fields"]
        return out
    if isinstance(value, list):
        out = []
        for v in value:
            s = _strip(v)
            if s is None and v is not None:
                continue
            out.append(s)
        return out
    return value


def _dump(v, indent, lead=0, width=110):
    """JSON with short values on one line; `lead` is what precedes the value on its first line."""
    flat = json.dumps(v, ensure_ascii=False)
    if len(flat) + indent + lead <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, list):
        items = [pad + _dump(x, indent + 2, 0, width) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, x in v.items():
        key = json.dumps(k, ensure_ascii=False) + ": "
        items.append(pad + key + _dump(x, indent + 2, len(key), width))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write_scene(path, scene):
    with open(path, "w", encoding="utf-8") as f:
        f.write(_dump(_strip(scene), 0) + "\n")
