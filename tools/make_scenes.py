#!/usr/bin/env python3
# Writes the shipped scenes (content/scenes/*.json): the menu with its workshop and options, and the three tracks.
#
#   python3 tools/make_scenes.py [--skip Type,Type,...]
#
# The scene files are the product; this script only keeps their many similar controls consistent.
# --skip leaves out components of types not registered yet (and the bindings aimed at them).
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_kit as k  # noqa: E402
from scene_kit import bind, button, comp, image, instance, label, node, override, panel, rect, slider, switch  # noqa
from scene_kit import text, toggle, apply_switch  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SCENES = os.path.join(ROOT, "content", "scenes")

# Car numbers are indices of these lists: the menu's car list, the spawner's and the race loader's names.
CARS = ["Brisa", "Tatu", "Corisco", "Viatura"]
# The carousel, in order: (scene, display name, prize scene or None).
TRACKS = [
    ("PistaCidade", "Cidade", "PistaSerra"),
    ("PistaSerra", "Serra", "MapaLivre"),
    ("MapaLivre", "Livre", None),
]
MENU_SCENE = "Menu"

# Most wheel models, engine notes of any shipped car: the paged selectors' page counts.
WHEEL_PAGES = 6
NOTE_PAGES = 4
TYRE_PAGES = 13

# ---- controllers shared by every scene ----
CTRL = "Controladores"
SAVE = f"{CTRL}/SaveController"
MENU = f"{CTRL}/MenuController"
LOADING = f"{CTRL}/LoadingBarScript"
OFICINA = f"{CTRL}/Oficina"
OPCOES = f"{CTRL}/OpceosController"
LINKS = f"{CTRL}/Links"
SOM = f"{CTRL}/MixerControllerSOM"
GAME = f"{CTRL}/GameController"
PRINT = f"{CTRL}/CameraPrint"
RACE = f"{CTRL}/RaceTracker"


def camera(pos=(0, 1.6, -6), listener=True):
    return node("Main Camera", comp("Camera", fieldOfView=60), comp("AudioListener") if listener else None,
                comp("EngineSoundListener") if listener else None, pos=pos, tag="MainCamera")


def sun():
    return node("Directional Light", comp("Light", type="directional", intensity=1), rot=(50, -30, 0))


def loading_panel(canvas):
    """The loading panel and its bar; the LoadingBarScript controller points at these."""
    p = f"{canvas}/PainelLoading"
    ui = panel("PainelLoading", [
        text("Carregando", "Carregando...", 0, 60, 400, 50),
        node("loadingBar", rect(0, 0, 600, 30), image("UI/Barra", fill=0)),
        text("loadingText", "0%", 0, -50, 200, 40),
        slider("sliderBar", 0, 1, 0, [], 0, -100, 600, 20),
    ], sprite="UI/FundoLoading", active=False)
    ctrl = node("LoadingBarScript", comp("LoadingBarScript", LoadingSceneName=MENU_SCENE,
                                         loadingText=f"{p}/loadingText", sliderBar=f"{p}/sliderBar",
                                         loadingBar=f"{p}/loadingBar", panelLoading=p))
    return ui, ctrl


def fps_widgets(canvas):
    return [
        node("FundoFps", rect(560, 330, 120, 40), image("UI/FundoFps")),
        node("FPS", rect(560, 330, 120, 40), label("0 fps"),
             comp("FrameRateCounter", fpsText=f"{canvas}/FPS", updateInterval=0.5)),
    ]


# =============================================================================================
# Menu
# =============================================================================================

C = "Canvas"
MP = f"{C}/MenuPrincipal"
GA = f"{C}/PainelGaragem"
OF = f"{C}/Oficina"
OP = f"{C}/PainelOpcoes"
PP = f"{C}/poupUpPistaBlock"
LD = f"{C}/PainelLoading"
PISTAS = f"{MP}/Pistas"
SECOES = ["Pintura", "Rodas", "Suspensao", "Motor", "Neon", "Skins", "Som"]


def sec(name):
    return f"{OF}/Painel{name}"


def row(names, y, w=150, gap=10, x0=None):
    """x positions of a centred row of len(names) controls."""
    n = len(names)
    total = n * w + (n - 1) * gap
    start = -total / 2 + w / 2 if x0 is None else x0
    return [(nm, start + i * (w + gap), y) for i, nm in enumerate(names)]


def picker(parent, name, flags, x, y, metal=None, gloss=None, alpha=False):
    """A colour picker bound to the current car, with its hue, saturation and value sliders."""
    me = f"{parent}/{name}"
    chans = [("H", "hueSlider"), ("S", "saturationSlider"), ("V", "valueSlider")]
    if alpha:
        chans.append(("A", "alphaSlider"))
    kids = [node("Cor", rect(0, 70, 200, 40), image("UI/Branco"))]
    kids += [slider(ch, 0, 1, 0, [], 0, 30 - i * 40, 260, 30) for i, (ch, _) in enumerate(chans)]
    fields = {"carro": True, **{f: True for f in flags}, **{field: f"{me}/{ch}" for ch, field in chans},
              "colorImage": f"{me}/Cor"}
    if metal:
        fields["metalico"] = metal
    if gloss:
        fields["brilho"] = gloss
    return node(name, rect(x, y, 280, 200), {"type": "ColorPicker", "fields": fields}, children=kids)


def snap_selector(parent, name, pages, page_prefix, flag, x, y):
    """A workshop paged selector over the current car's items, with step buttons and end markers."""
    me = f"{parent}/{name}"
    content = f"{me}/Conteudo"
    page_nodes = [node(f"{page_prefix}{i}", rect(0, 0, 400, 120), image(f"Oficina/{page_prefix}{i}"))
                  for i in range(pages)]
    return node(
        name, rect(x, y, 400, 120), image("UI/Moldura"),
        {"type": "ScrollRect", "fields": {"content": content, "horizontal": True, "vertical": False,
                                          "inertia": False}},
        {"type": "ScrollSnapRect", "fields": {
            "carro": True, flag: True,
            "prevButton": f"{me}/PreviousScreen", "nextButton": f"{me}/NextScreen",
            "bntFalsoCima": f"{me}/bntFalsoCima", "bntFalsoBaixo": f"{me}/bntFalsoBaixo"}},
        children=[
            node("Conteudo", rect(0, 0, 400, 120), children=page_nodes),
            button("PreviousScreen", "<", [], -240, 0, 60, 60),
            button("NextScreen", ">", [], 240, 0, 60, 60),
            node("bntFalsoCima", rect(-240, 0, 60, 60), image("UI/SetaEsquerda")),
            node("bntFalsoBaixo", rect(240, 0, 60, 60), image("UI/SetaDireita")),
        ])


def undo_buttons():
    """The workshop's undo, redo and back-to-stock buttons, each carrying the component whose handler it calls."""
    return [button(name, lbl, [bind(f"{OF}/{name}", "WorkshopUndoButtons", handler)], x, 320, w, 40,
                   extra=[comp("WorkshopUndoButtons")])
            for name, lbl, handler, x, w in (("RestaurarSecao", "Original (seção)", "ResetShownSection", 307, 130),
                                             ("RestaurarTudo", "Tudo original", "ResetAll", 421, 90),
                                             ("Desfazer", "Desfazer", "Undo", 515, 90),
                                             ("Refazer", "Refazer", "Redo", 600, 76))]


def oficina_panel():
    """The workshop: section buttons, one panel per section, and the way back."""
    slides_rodas = f"{sec('Rodas')}"
    slides_susp = f"{sec('Suspensao')}"
    sync = [bind(slides_rodas, "AtualizarSlidesCarro", "AtualizarSlides"),
            bind(slides_susp, "AtualizarSlidesCarro", "AtualizarSlides")]

    def section_button(name, x, y):
        others = [sec(s) for s in SECOES if s != name]
        extra = [switch(hide=others, show=[sec(name)])]
        clicks = [apply_switch(f"{OF}/Secoes/{name}")]
        if name == "Rodas":
            clicks.append(bind(slides_rodas, "AtualizarSlidesCarro", "AtualizarSlides"))
        if name == "Suspensao":
            clicks.append(bind(slides_susp, "AtualizarSlidesCarro", "AtualizarSlides"))
        return button(name, {"Pintura": "Pintura", "Rodas": "Rodas", "Suspensao": "Suspensão", "Motor": "Motor",
                             "Neon": "Neon", "Skins": "Skins", "Som": "Som"}[name], clicks, x, y, 150, 50,
                      extra=extra)

    secoes = node("Secoes", rect(0, 255, 1200, 60),
                  children=[section_button(n, x, 0) for n, x, _ in row(SECOES, 0)])

    P = sec("Pintura")
    pintura = panel("PainelPintura", [
        picker(P, "ColorPickerCarro", ["corCarro"], -420, 80,
                                    metal=f"{P}/MudarMetalicCorCarro", gloss=f"{P}/MudarSmoothnesCorCarro"),
        slider("MudarSmoothnesCorCarro", 0, 1, 0, [bind(OFICINA, "Oficina", "MudarSmoothnesCorCarro")],
               -420, -80, 280, 30),
        slider("MudarMetalicCorCarro", 0, 1, 0, [bind(OFICINA, "Oficina", "MudarMetalicCorCarro")],
               -420, -120, 280, 30),
        picker(P, "ColorPickerVidro", ["corVidro"], 0, 80, alpha=True),
        node("AtualizarValor", rect(0, -120, 280, 30),
             {"type": "Slider", "fields": {"minValue": 0, "maxValue": 1, "value": 0, "onValueChanged": [
                 bind(f"{P}/AtualizarValor", "IntensidadeCorVidros", "AtualizarValor")]}},
             comp("IntensidadeCorVidros", slider=f"{P}/AtualizarValor")),
        picker(P, "ColorPickerFarol", ["corFarolCarro"], 420, 80),
    ], 0, -40, 1280, 560)

    # The stance, finish and tint slider ranges are those src/car/limites.h checks stored values against.
    R = sec("Rodas")
    rodas = panel("PainelRodas", [
        snap_selector(R, "ScrollRodas", WHEEL_PAGES, "Roda", "rodas", -300, 180),
        snap_selector(R, "ScrollTamanhoRodas", TYRE_PAGES, "Pneu", "tamanhoRodas", -300, 20),
        slider("TamanhoAroCarro", 0, 1, 0, [bind(OFICINA, "Oficina", "TamanhoAroCarro")], -300, -110),
        slider("TalaRodaCarro", 0, 1, 0, [bind(OFICINA, "Oficina", "TalaRodaCarro")], -300, -150),
        slider("PosicaoRodaCarroFrente", 0, 1, 0, [bind(OFICINA, "Oficina", "PosicaoRodaCarroFrente")], -300, -190),
        slider("PosicaoRodaCarroTras", 0, 1, 0, [bind(OFICINA, "Oficina", "PosicaoRodaCarroTras")], -300, -230),
        picker(R, "ColorPickerRoda", ["corRoda"], 380, 100,
                                    metal=f"{R}/MudarMetalicRoda", gloss=f"{R}/MudarSmoothnes"),
        slider("MudarSmoothnes", 0, 1, 0, [bind(OFICINA, "Oficina", "MudarSmoothnes")], 380, -60, 280, 30),
        slider("MudarMetalicRoda", 0, 1, 0, [bind(OFICINA, "Oficina", "MudarMetalicRoda")], 380, -100, 280, 30),
    ], 0, -40, 1280, 560, active=False, extra=[comp(
        "AtualizarSlidesCarro", tamanhoAroCarro_bool=True, posRoda=True,
        tamanhoAroCarro__tamanhoAroCarro=f"{R}/TamanhoAroCarro", talaRoda__talaRoda=f"{R}/TalaRodaCarro",
        posRodaCarro__rodaFrente=f"{R}/PosicaoRodaCarroFrente", posRodaCarro__rodaTras=f"{R}/PosicaoRodaCarroTras")])

    S = sec("Suspensao")
    suspensao = panel("PainelSuspensao", [
        slider("SetFrontSuspension", 0, 0.6, 0.4, [bind(OFICINA, "Oficina", "SetFrontSuspension")], 0, 90),
        slider("SetRearSuspension", 0, 0.6, 0.4, [bind(OFICINA, "Oficina", "SetRearSuspension")], 0, 40),
        slider("SetFrontCambers", -15, 15, 0, [bind(OFICINA, "Oficina", "SetFrontCambers")], 0, -40),
        slider("SetRearCambers", -15, 15, 0, [bind(OFICINA, "Oficina", "SetRearCambers")], 0, -90),
    ], 0, -40, 1280, 560, active=False, extra=[comp(
        "AtualizarSlidesCarro", suspencao_bool=True, cambagem_bool=True,
        suspencao__suspFrente=f"{S}/SetFrontSuspension", suspencao__suspTras=f"{S}/SetRearSuspension",
        cambagem__cambagemFrente=f"{S}/SetFrontCambers", cambagem__cambagemTras=f"{S}/SetRearCambers")])

    M = sec("Motor")
    motor = panel("PainelMotor", [
        snap_selector(M, "ScrollRonco", NOTE_PAGES, "Ronco", "sonsRonco", -300, 150),
        *[button(f"SetTracao{n}", lbl, [bind(OFICINA, "Oficina", "SetTracao", n)], x, 0, 120, 50)
          for (lbl, x, _), n in zip(row(["FWD", "RWD", "4X4"], 0, 120, x0=-440), [1, 2, 3])],
        text("tipoTracao", "", -300, -60, 200, 40),
        button("InstalarTurboOn", "Turbo", [bind(OFICINA, "Oficina", "InstalarTurbo", True)], -380, -130, 150, 50),
        button("InstalarTurboOff", "Sem turbo", [bind(OFICINA, "Oficina", "InstalarTurbo", False)], -220, -130,
               150, 50),
        node("bntTestarRonco", rect(300, 0, 200, 200), image("Oficina/Pedal"),
             {"type": "Button", "fields": {"onClick": []}}, label("Acelerar"),
             comp("RevPedal", followPointer=False),
             {"type": "PointerTrigger", "fields": {
                 "onPointerDown": [bind(OFICINA, "Oficina", "TestarRoncoMoto", True),
                                   bind(f"{M}/bntTestarRonco", "RevPedal", "PointerDown")],
                 "onPointerUp": [bind(f"{M}/bntTestarRonco", "RevPedal", "PointerUp")]}}),
        button("TestarRoncoMotoOn", "Testar ronco", [bind(OFICINA, "Oficina", "TestarRoncoMoto", True)],
               220, -150, 150, 50),
        button("TestarRoncoMotoOff", "Parar teste", [bind(OFICINA, "Oficina", "TestarRoncoMoto", False)],
               380, -150, 150, 50),
    ], 0, -40, 1280, 560, active=False)

    N = sec("Neon")
    neon = panel("PainelNeon", [
        picker(N, "ColorPickerNeon", ["corNeon"], -200, 60),
        button("bntInstalarNeon", "Instalar neon", [bind(OFICINA, "Oficina", "InstalarNeon", True)], 250, 60, 200, 50),
        button("bntRemoverNeon", "Remover neon", [bind(OFICINA, "Oficina", "InstalarNeon", False)], 250, 60, 200, 50,
               active=False),
    ], 0, -40, 1280, 560, active=False)

    K = sec("Skins")
    skins = panel("PainelSkins", [
        *[button(f"skin{i}", lbl, [bind(OFICINA, "Oficina", "MostrarSkin", i)], x, 60, 150, 50)
          for (lbl, x, _), i in zip(row(["Original", "Skin 1", "Skin 2"], 60), range(3))],
        button("bntLiberarSkin", "Liberar skin (vídeo)", [bind(OFICINA, "Oficina", "LiberarSkinCarro")], 0, -20,
               260, 50, active=False),
        button("VoltarSkins", "Voltar", [bind(OFICINA, "Oficina", "VoltarSkins")], 0, -100, 150, 50),
    ], 0, -40, 1280, 560, active=False)

    Z = sec("Som")
    som = panel("PainelSom", [
        toggle("Abafado", "Abafado", [bind(SOM, "MixerControllerSOM", "Abafado")], True, x=0, y=120),
        slider("Grave", 0, 1, 0, [bind(SOM, "MixerControllerSOM", "Grave")], 0, 60),
        slider("Volume", 0, 1, 1, [bind(SOM, "MixerControllerSOM", "Volume")], 0, 10),
        button("Play", "Tocar", [bind(f"{SOM}/{ch}", "AudioSource", "Play") for ch in ("Caixa", "Corneta", "Twister")],
               -90, -60, 150, 50),
        button("Stop", "Parar", [bind(f"{SOM}/{ch}", "AudioSource", "Stop") for ch in ("Caixa", "Corneta", "Twister")],
               90, -60, 150, 50),
    ], 0, -40, 1280, 560, active=False)

    sair = button("SairOficina", "Voltar", [
        bind(OFICINA, "Oficina", "VoltarSkins"),
        bind(OFICINA, "Oficina", "SairOficina"),
        apply_switch(f"{OF}/SairOficina"),
    ], -560, 320, 120, 50, extra=[switch(hide=[OF], show=[MP])])

    return panel("Oficina", [secoes, sair, *undo_buttons(), pintura, rodas, suspensao, motor, neon, skins, som], active=False,
                 comment="The workshop; the Oficina controller is Controladores/Oficina, always active, so the "
                         "engine-test pedal is found when the display cars start.")


# The car list: a view over a wider strip of car buttons. Page i (the swiper's scrollbar at
# i / (n - 1)) puts car i at the view's centre, so the strip is one view plus a car pitch per
# further car. The swiper snaps from the last position it saw while the pointer was held, 5/6 of a
# console swipe (150 px over 6 frames), so the pitch lies between 100 and 250 px: one swipe moves
# one page.
GARAGEM_VIEW = 1200
GARAGEM_PITCH = 240


def garagem_panel():
    lista = f"{GA}/ListaCarros"
    conteudo = f"{lista}/Conteudo"
    strip = GARAGEM_VIEW + GARAGEM_PITCH * (len(CARS) - 1)
    car_buttons = [button(f"SelecionarVeiculo{i}", name, [bind(MENU, "MenuController", "SelecionarVeiculo", i)],
                          (GARAGEM_VIEW - strip) // 2 + i * GARAGEM_PITCH, 0, 220, 150, sprite=f"Garagem/{name}",
                          children=[node("Selecao", rect(0, 0, 230, 160), image("UI/Selecao"), active=False)])
                   for i, name in enumerate(CARS)]
    return panel("PainelGaragem", [
        node("ListaCarros", rect(0, 160, GARAGEM_VIEW, 200),
             {"type": "ScrollRect", "fields": {"content": conteudo, "horizontal": True, "vertical": False,
                                               "inertia": False, "horizontalScrollbar": f"{lista}/Scrollbar"}},
             children=[
                 # Starts on the first page: the strip's left edge on the view's.
                 node("Conteudo", rect((strip - GARAGEM_VIEW) // 2, 0, strip, 200),
                      comp("SwiperController", scrollBar=f"{lista}/Scrollbar"), children=car_buttons),
                 node("Scrollbar", rect(0, -120, GARAGEM_VIEW, 20),
                      {"type": "Scrollbar", "fields": {"value": 0, "size": round(GARAGEM_VIEW / strip, 4)}}),
             ]),
        button("Prev", "<", [bind(conteudo, "SwiperController", "Prev")], -600, 160, 60, 80),
        button("Next", ">", [bind(conteudo, "SwiperController", "Next")], 600, 160, 60, 80),
        button("bntLiberarCarro", "Liberar carro (vídeo)", [bind(MENU, "MenuController", "Liberar")], 0, -20, 300, 60,
               active=False),
        *[button(f"skin{i}", lbl, [bind(MENU, "MenuController", "MostrarSkin", i)], x, -120, 150, 50)
          for (lbl, x, _), i in zip(row(["Original", "Skin 1", "Skin 2"], -120), range(3))],
        button("bntLiberarSkin", "Liberar skin (vídeo)", [bind(MENU, "MenuController", "LiberarSkinCarro")], 0, -200,
               300, 50, active=False),
        button("VoltarMenuPrincipal", "Voltar", [
            bind(MENU, "MenuController", "VoltarMenuPrincipal"),
            apply_switch(f"{GA}/VoltarMenuPrincipal")], -560, 320, 120, 50,
            extra=[switch(hide=[GA], show=[MP])]),
    ], active=False, comment="The car list: choosing a car shows it; a locked one can be unlocked with a video.")


def menu_principal():
    social = [("AbrirGrupoFacebook", "Facebook"), ("AbrirCanalYoutube", "YouTube"),
              ("AbrirInstagramTorvi", "Instagram"), ("AbrirDiscord", "Discord")]
    nossos = f"{MP}/NossosJogos"
    return panel("MenuPrincipal", [
        text("appVersion", "", 560, -330, 200, 30),
        node("playerName", rect(-480, 320, 300, 50), image("UI/Campo"),
             {"type": "InputField", "fields": {"characterLimit": 20, "onEndEdit": [
                 bind(MENU, "MenuController", "InputPlayerNome")]}}),
        button("Garagem", "Garagem", [apply_switch(f"{MP}/Garagem")], -480, 200, 220, 60,
               extra=[switch(hide=[MP], show=[GA])]),
        button("bntEditar", "Oficina", [
            apply_switch(f"{MP}/bntEditar"),
            bind(OFICINA, "Oficina", "EntrarOficina"),
            bind(OFICINA, "Oficina", "VerificarBotoesDisponiveis"),
            bind(sec("Rodas"), "AtualizarSlidesCarro", "AtualizarSlides"),
            bind(sec("Suspensao"), "AtualizarSlidesCarro", "AtualizarSlides"),
        ], -480, 120, 220, 60, extra=[switch(hide=[MP], show=[OF])]),
        button("Opcoes", "Opções", [apply_switch(f"{MP}/Opcoes")], -480, 40, 220, 60,
               extra=[switch(hide=[MP], show=[OP])]),
        button("Sair", "Sair", [bind(MENU, "MenuController", "Sair")], -480, -40, 220, 60),
        node("Pistas", rect(360, 0, 480, 420), children=[
            node("map", rect(0, 60, 440, 250), image(f"Pistas/{TRACKS[0][0]}")),
            node("cadeado", rect(0, 60, 100, 100), image("UI/Cadeado"), active=False),
            text("nomeMapa", TRACKS[0][1], 0, -90, 300, 40),
            button("Anterior", "<", [bind(MENU, "MenuController", "Anterior")], -190, -90, 60, 60),
            button("Proximo", ">", [bind(MENU, "MenuController", "Proximo")], 190, -90, 60, 60),
            button("Correr", "Correr", [bind(MENU, "MenuController", "Correr")], 0, -170, 240, 70),
        ]),
        node("Social", rect(0, -300, 800, 60), children=[
            *[button(h, lbl, [bind(LINKS, "AbrirLinksGeral", h)], x, 0, 140, 50)
              for (h, x, _), (_, lbl) in zip(row([h for h, _ in social] + ["AbrirLinkVideo"], 0, 140), social)],
            button("AbrirLinkVideo", "Vídeo", [bind(LINKS, "AbrirLinksGeral", "AbrirLinkVideo",
                                                    "https://www.youtube.com/watch?v=slammed-trailer")],
                   row([h for h, _ in social] + ["AbrirLinkVideo"], 0, 140)[-1][1], 0, 140, 50),
        ]),
        node("NossosJogos", rect(-180, -200, 860, 80),
             comp("MostrarNossosJogos", jogosAndroid=f"{nossos}/JogosAndroid", jogosIOS=f"{nossos}/JogosIOS"),
             children=[
                 node("JogosAndroid", rect(0, 0, 860, 80), children=[
                     button(f"AbrirJogo{i}", f"Jogo {i}", [bind(LINKS, "AbrirLinksGeral", f"AbrirJogo{i}")],
                            x, 0, 110, 70, sprite=f"NossosJogos/Jogo{i}")
                     for (_, x, _), i in zip(row(list(range(7)), 0, 110, 8), range(1, 8))]),
                 node("JogosIOS", rect(0, 0, 860, 80), image("NossosJogos/AppStore"), active=False),
             ]),
    ], comment="The main screen: the car on display, the track carousel and the ways to the other panels.")


def opcoes_panel(menu=True):
    """The options screen; the menu's also has music, banner, link and quick-quality controls."""
    sq = f"{OP}/SelecionarQualidade"
    banners = f"{OP}/NossosBanners"

    def chosen(name, lbl, arg, handler, x, y, highlight=False):
        kids = [node("Selecionado", rect(0, 0, 160, 60), image("UI/Selecao"), active=False)] if highlight else []
        return button(f"{name}{arg}", lbl, [bind(OPCOES, "OpceosController", handler, arg)], x, y, 140, 50,
                      children=kids)

    qualidade = [chosen("SetQualidade", lbl, i, "SetQualidade", x, 250)
                 for (lbl, x, _), i in zip(row(["Baixa", "Média", "Alta", "Ultra"], 250, 140, x0=-560), range(4))]
    resolucao = [chosen("SetResolucao", lbl, i, "SetResolucao", x, 190)
                 for (lbl, x, _), i in zip(row(["360p", "480p", "720p", "1080p"], 190, 140, x0=-560), range(4))]
    controles = [chosen("SelecionarControles", lbl, i, "SelecionarControles", x, 130, highlight=True)
                 for (lbl, x, _), i in zip(row(["Setas", "Volante", "Acelerômetro", "Joystick"], 130, 140, x0=-560),
                                           range(4))]
    social = [("AbrirFacebook", "Facebook"), ("AbrirYoutube", "YouTube"), ("AbrirInstagramTorvi", "Instagram"),
              ("AbrirDiscord", "Discord")]
    common = [
        *qualidade, *resolucao, *controles,
        toggle("SetShowFPS", "Mostrar FPS", [bind(OPCOES, "OpceosController", "SetShowFPS")], True, x=-490, y=70),
        slider("SetVolumeRoncoCarro", 0, 1, 1, [bind(OPCOES, "OpceosController", "SetVolumeRoncoCarro")], -490, 20),
        button("SetMotionBlurOn", "Motion blur", [bind(OPCOES, "OpceosController", "SetMotionBlur", True)],
               -560, -40, 140, 50),
        button("SetMotionBlurOff", "Sem blur", [bind(OPCOES, "OpceosController", "SetMotionBlur", False)],
               -410, -40, 140, 50),
        toggle("SetAltoFalanteRealista", "Alto-falante realista",
               [bind(OPCOES, "OpceosController", "SetAltoFalanteRealista")], x=-490, y=-160, w=260),
        toggle("SetRetrovisoresRealistas", "Retrovisores realistas",
               [bind(OPCOES, "OpceosController", "SetRetrovisoresRealistas")], x=-490, y=-210, w=260),
    ]
    fechar = button("FecharOpcoes", "Fechar", [apply_switch(f"{OP}/FecharOpcoes")], 560, 320, 120, 50,
                    extra=[switch(hide=[OP], show=[MP] if menu else [])])
    if not menu:
        return panel("PainelOpcoes", common + [fechar], active=False, sprite="UI/Painel",
                     comment="The in-game options screen.")
    return panel("PainelOpcoes", common + [
        button("SetMusicMenuOn", "Música", [bind(OPCOES, "OpceosController", "SetMusicMenu", True)],
               -560, -100, 140, 50),
        button("SetMusicMenuOff", "Sem música", [bind(OPCOES, "OpceosController", "SetMusicMenu", False)],
               -410, -100, 140, 50),
        button("EsconderBanner", "Esconder banner", [bind(MENU, "MenuController", "EsconderBanner")],
               -560, -270, 140, 50),
        button("MostrarBanner", "Mostrar banner", [bind(MENU, "MenuController", "MostrarBanner")],
               -410, -270, 140, 50),
        node("SelecionarQualidade", rect(300, 150, 560, 260), image("UI/Painel"), comp(
            "SelecionarQualidade",
            qualidade__baixa=f"{sq}/GrupoQualidade/baixa", qualidade__media=f"{sq}/GrupoQualidade/media",
            qualidade__alta=f"{sq}/GrupoQualidade/alta", qualidade__ultra=f"{sq}/GrupoQualidade/ultra",
            resolucao__toggle360=f"{sq}/GrupoResolucao/toggle360",
            resolucao__toggle480=f"{sq}/GrupoResolucao/toggle480",
            resolucao__toggle720=f"{sq}/GrupoResolucao/toggle720",
            resolucao__toggle1080=f"{sq}/GrupoResolucao/toggle1080"), children=[
            node("GrupoQualidade", rect(0, 50, 560, 60), comp("ToggleGroup", allowSwitchOff=False), children=[
                toggle(n, lbl, [bind(sq, "SelecionarQualidade", "SetQualidade")],
                       group=f"{sq}/GrupoQualidade", x=x, y=0, w=130)
                for (n, x, _), lbl in zip(row(["baixa", "media", "alta", "ultra"], 0, 130),
                                          ["Baixa", "Média", "Alta", "Ultra"])]),
            node("GrupoResolucao", rect(0, -50, 560, 60), comp("ToggleGroup", allowSwitchOff=False), children=[
                toggle(n, lbl, [bind(sq, "SelecionarQualidade", "SetResolucao")],
                       group=f"{sq}/GrupoResolucao", x=x, y=0, w=130)
                for (n, x, _), lbl in zip(row(["toggle360", "toggle480", "toggle720", "toggle1080"], 0, 130),
                                          ["360p", "480p", "720p", "1080p"])]),
        ]),
        node("Social", rect(300, -60, 560, 60), children=[
            button(h, lbl, [bind(LINKS, "FacebookEPlayeAppStore", h)], x, 0, 130, 50)
            for (h, x, _), (_, lbl) in zip(row([h for h, _ in social], 0, 130), social)]),
        button("AbrirLinkVideo", "Vídeo", [bind(LINKS, "FacebookEPlayeAppStore", "AbrirLinkVideo",
                                                "https://www.youtube.com/watch?v=slammed-tuning")], 160, -130, 140, 50),
        button("Sair", "Sair do jogo", [bind(LINKS, "FacebookEPlayeAppStore", "Sair")], 440, -130, 140, 50),
        node("NossosBanners", rect(220, -220, 700, 80),
             comp("MostrarBannersNosso", jogosAndroid=f"{banners}/BannersAndroid", jogosIOS=f"{banners}/BannersIOS"),
             children=[
                 node("BannersAndroid", rect(0, 0, 700, 80), children=[
                     button(f"AbrirJogo{i}", f"Jogo {i}", [bind(LINKS, "FacebookEPlayeAppStore", f"AbrirJogo{i}")],
                            x, 0, 90, 70, sprite=f"NossosJogos/Banner{i}")
                     for (_, x, _), i in zip(row(list(range(7)), 0, 90, 8), range(1, 8))]),
                 node("BannersIOS", rect(0, 0, 700, 80), image("NossosJogos/AppStore"), active=False),
             ]),
        fechar,
    ], active=False, comment="The options screen, with the quick quality and resolution panel.")


def opceos_controller(menu):
    """The options controller of the menu (with its music player) or of a driving scene; its
    widgets are those of the options screen OP."""
    screen = OP
    music = f"{OPCOES}/MusicaMenu"
    return node("OpceosController", comp(
        "OpceosController", menu=menu, gameplay=not menu, bntNormal="UI/Botao",
        bntSelecionado="UI/BotaoSelecionado", volume="PostProcessVolume",
        motionBlurOP__bntAtivado=f"{screen}/SetMotionBlurOn", motionBlurOP__bntDesativado=f"{screen}/SetMotionBlurOff",
        interfaceOp__fpsText=f"{C}/FPS", interfaceOp__fps=f"{screen}/SetShowFPS", interfaceOp__fundoFps=f"{C}/FundoFps",
        controles__setas=f"{screen}/SelecionarControles0/Selecionado",
        controles__volante=f"{screen}/SelecionarControles1/Selecionado",
        controles__acelerometro=f"{screen}/SelecionarControles2/Selecionado",
        controles__joystick=f"{screen}/SelecionarControles3/Selecionado",
        resolucao__resolucao360=f"{screen}/SetResolucao0", resolucao__resolucao480=f"{screen}/SetResolucao1",
        resolucao__resolucao720=f"{screen}/SetResolucao2", resolucao__resolucao1080=f"{screen}/SetResolucao3",
        qualidade__baixa=f"{screen}/SetQualidade0", qualidade__media=f"{screen}/SetQualidade1",
        qualidade__alta=f"{screen}/SetQualidade2", qualidade__ultra=f"{screen}/SetQualidade3",
        opCarro__altoFalanteRealista=f"{screen}/SetAltoFalanteRealista",
        opCarro__retrovisoresRealistas=f"{screen}/SetRetrovisoresRealistas",
        opCarro__slideVolumeRoncoCarro=f"{screen}/SetVolumeRoncoCarro",
        **({"musicMenu__audioSource": music, "musicMenu__bntAtivado": f"{screen}/SetMusicMenuOn",
            "musicMenu__bntDesativado": f"{screen}/SetMusicMenuOff"} if menu else {})),
        children=[node("MusicaMenu", comp("AudioSource", clip="Musica/Menu", loop=True, volume=0.6))] if menu else [])


def menu_scene():
    loading_ui, loading_ctrl = loading_panel(C)
    tracks = [{"nomeMapa": disp, "mapNameScene": scene, "map": f"Pistas/{scene}", "background": f"Fundos/{scene}"}
              for scene, disp, _ in TRACKS]
    menu_ctrl = node("MenuController", comp(
        "MenuController",
        saveController=SAVE,
        carros=[f"CarrosMenu/{n}" for n in CARS],
        bntCarros=[f"{GA}/ListaCarros/Conteudo/SelecionarVeiculo{i}" for i in range(len(CARS))],
        playerName=f"{MP}/playerName", appVersion=f"{MP}/appVersion", bntJogar=f"{PISTAS}/Correr",
        bntLiberarCarro=f"{GA}/bntLiberarCarro", bntEditar=f"{MP}/bntEditar", bntLiberarSkin=f"{GA}/bntLiberarSkin",
        skin0=f"{GA}/skin0", skin1=f"{GA}/skin1", skin2=f"{GA}/skin2",
        loadingBarScript=LOADING, map=f"{PISTAS}/map", backgroundMap=f"{C}/backgroundMap",
        nomeMapa=f"{PISTAS}/nomeMapa", poupUpPistaBlock=PP, cadeado=f"{PISTAS}/cadeado", menuTracks=tracks))
    oficina_ctrl = node("Oficina", comp(
        "Oficina", bntTestarRonco=f"{sec('Motor')}/bntTestarRonco", bntInstalarNeon=f"{sec('Neon')}/bntInstalarNeon",
        bntRemoverNeon=f"{sec('Neon')}/bntRemoverNeon", tipoTracao=f"{sec('Motor')}/tipoTracao",
        skin0=f"{sec('Skins')}/skin0", skin1=f"{sec('Skins')}/skin1", skin2=f"{sec('Skins')}/skin2",
        bntLiberarSkin=f"{sec('Skins')}/bntLiberarSkin"))
    som = node("MixerControllerSOM", comp(
        "MixerControllerSOM",
        musicaAudioSources=[f"{SOM}/{ch}" for ch in ("Caixa", "Corneta", "Twister")],
        audioLowPassFilters=[f"{SOM}/{ch}" for ch in ("Caixa", "Corneta", "Twister")],
        audioDistortionFilters=[f"{SOM}/{ch}" for ch in ("Caixa", "Corneta", "Twister")]),
        children=[node(ch, comp("AudioSource", clip=f"Som/{ch}", loop=True, outputGroup="SomCarro"),
                       comp("AudioLowPassFilter", cutoffFrequency=800), comp("AudioDistortionFilter"))
                  for ch in ("Caixa", "Corneta", "Twister")],
        comment="The car's sound system: three speakers playing the same music.")
    controllers = node(CTRL, children=[
        node("SaveController", comp("SaveController")),
        node("IniciarAdmob", comp("IniciarAdmob")),
        menu_ctrl,
        loading_ctrl,
        oficina_ctrl,
        opceos_controller(menu=True),
        node("Links", comp("AbrirLinksGeral"), comp("FacebookEPlayeAppStore")),
        som,
    ])
    display = node("CarrosMenu", children=[
        instance(f"Carros/{n}", n, overrides=[
            override("Rigidbody", isKinematic=True),
            override("VehicleRig", engineRunningAtStart=False)])
        for n in CARS], comment=(
            "One display car per car number, in car-number order. They are the workshop's cars too, so "
            "they are not flagged carroMenu: their engine notes show for the engine test."))
    canvas = node(C, rect(0, 0, 1280, 720), children=[
        node("backgroundMap", rect(0, 0, 1280, 720), image(f"Fundos/{TRACKS[0][0]}")),
        menu_principal(),
        garagem_panel(),
        oficina_panel(),
        opcoes_panel(),
        panel("poupUpPistaBlock", [
            text("Mensagem", "Pista bloqueada: vença a corrida anterior para liberar.", 0, 30, 500, 60),
            button("FecharPoupUpPistaBlock", "OK", [apply_switch(f"{PP}/FecharPoupUpPistaBlock")], 0, -50, 150, 50,
                   extra=[switch(hide=[PP])]),
        ], 0, 0, 600, 220, active=False, sprite="UI/Popup"),
        loading_ui,
        *fps_widgets(C),
    ])
    return {"name": MENU_SCENE, "objects": [
        camera(),
        sun(),
        node("PostProcessVolume", comp("PostProcessVolume", motionBlur={"enabled": False})),
        controllers,
        display,
        canvas,
    ]}


# =============================================================================================
# Tracks
# =============================================================================================

# Opponents: the player's cars as computer-driven ones, with under half the power, no nitrous and
# softer tyres, so a race can be won with any car, even one slammed onto the road. Written as the
# resources "Oponentes/<car>".
OPPONENT_TORQUE = {"Brisa": 120, "Tatu": 55, "Corisco": 75, "Viatura": 135}
OPPONENT_GRIP = 0.8

# Body and wheel palettes of the computer-driven cars (the last entry of each is never drawn).
PALETA_CARROS = [[0.9, 0.1, 0.1, 1], [0.1, 0.3, 0.9, 1], [0.95, 0.8, 0.1, 1], [0.1, 0.7, 0.3, 1],
                 [0.95, 0.95, 0.95, 1], [0.1, 0.1, 0.1, 1], [0.5, 0.5, 0.5, 1]]
PALETA_RODAS = [[0.8, 0.8, 0.8, 1], [0.1, 0.1, 0.1, 1], [0.85, 0.65, 0.2, 1], [0.9, 0.2, 0.2, 1],
                [0.5, 0.5, 0.5, 1]]

HUD = f"{C}/HUD"


# Each opponent's glass tint, and the neon colour of those that carry one.
OPPONENT_GLASS = {"Brisa": [0.05, 0.05, 0.05, 0.7], "Tatu": [0.1, 0.2, 0.1, 0.5],
                  "Corisco": [0.0, 0.1, 0.3, 0.6], "Viatura": [0.02, 0.02, 0.02, 0.85]}
OPPONENT_NEON = {"Tatu": [0.1, 1, 0.2, 1], "Corisco": [0.2, 0.4, 1, 1]}


def opponent_resource(car):
    looks = {"carro__corVidro": OPPONENT_GLASS[car]}
    if car in OPPONENT_NEON:
        looks.update(neonCarro__neonCarroInstalado=True, neonCarro__corNeon=OPPONENT_NEON[car])
    return instance(f"Carros/{car}", car, overrides=[
        override("Carro", carro__carroIA=True, **looks),
        override("VehicleRig", maxTorque=OPPONENT_TORQUE[car], boostCapacity=0, tyreGrip=OPPONENT_GRIP)])


def yaw_to(a, b):
    import math
    return round(math.degrees(math.atan2(b[0] - a[0], b[2] - a[2])), 3)


def rounded_line(corners, radius, straight_step=50, arc_step=30):
    """Nodes of a loop through the polygon `corners` (x, z), each corner rounded to an arc of
    `radius`: [(position, on_arc)]. The last corner leads onto the start straight along z = 0."""
    import math
    n = len(corners)
    out = []
    for i in range(n):
        p0, p1, p2 = corners[i - 1], corners[i], corners[(i + 1) % n]
        d0 = (p1[0] - p0[0], p1[1] - p0[1])
        d1 = (p2[0] - p1[0], p2[1] - p1[1])
        l0, l1 = math.hypot(*d0), math.hypot(*d1)
        u0, u1 = (d0[0] / l0, d0[1] / l0), (d1[0] / l1, d1[1] / l1)
        turn = math.atan2(u0[0] * u1[1] - u0[1] * u1[0], u0[0] * u1[0] + u0[1] * u1[1])
        t = radius * math.tan(abs(turn) / 2)  # distance from the corner to where the arc starts
        a = (p1[0] - u0[0] * t, p1[1] - u0[1] * t)
        b = (p1[0] + u1[0] * t, p1[1] + u1[1] * t)
        # Arc centre: to the side the road turns to.
        side = 1 if turn > 0 else -1
        c = (a[0] - u0[1] * radius * side, a[1] + u0[0] * radius * side)
        start = math.atan2(a[1] - c[1], a[0] - c[0])
        steps = max(1, round(math.degrees(abs(turn)) / arc_step))
        for k in range(steps + 1):
            ang = start + turn * k / steps
            out.append(((c[0] + radius * math.cos(ang), c[1] + radius * math.sin(ang)), True))
        # The straight to the next corner's arc.
        nxt = corners[(i + 2) % n]
        d2 = (nxt[0] - p2[0], nxt[1] - p2[1])
        l2 = math.hypot(*d2)
        u2 = (d2[0] / l2, d2[1] / l2)
        turn2 = math.atan2(u1[0] * u2[1] - u1[1] * u2[0], u1[0] * u2[0] + u1[1] * u2[1])
        t2 = radius * math.tan(abs(turn2) / 2)
        length = l1 - t - t2
        pieces = max(1, math.ceil(length / straight_step))
        for k in range(1, pieces):
            f = t + length * k / pieces
            out.append(((p1[0] + u1[0] * f, p1[1] + u1[1] * f), False))
    # Node 0 is the first one past the finish line, which crosses the start straight (z = 0) at x = 0.
    first = next(i for i, ((x, z), arc) in enumerate(out) if not arc and abs(z) < 0.01 and x > 0)
    out = out[first:] + out[:first]
    return [((round(x, 2) + 0.0, 0, round(z, 2) + 0.0), arc) for (x, z), arc in out]


def racing_line(points, straight_speed, corner_speed):
    """Path nodes in driving order; the first node of every arc slows the computer-driven cars."""
    nodes = []
    for i, (pt, arc) in enumerate(points):
        nxt = points[(i + 1) % len(points)][0]
        entry = arc and not points[i - 1][1]
        nodes.append(node(f"No{i}", comp("RacePathNode", targetSpeed=corner_speed if arc else straight_speed,
                                         radius=10),
                          comp("VehicleBrakeZone", targetSpeed=corner_speed, radius=12) if entry else None,
                          pos=pt, rot=(0, yaw_to(pt, nxt), 0)))
    return node("Caminho", children=nodes, comment="The racing line, in driving order.")


def hud(race, title):
    """The driving interface: controls, camera, photo mode, the way back to the menu."""
    ctrl = f"{HUD}/controllerButtons"
    return node("HUD", rect(0, 0, 1280, 720), children=[
        node("dashboard", rect(-440, -300, 400, 100), image("HUD/Painel"), children=[
            slider("RegularDistanciaCamera", 0, 1, 0.5, [bind(GAME, "GameController", "RegularDistanciaCamera")],
                   0, 20, 300, 30),
            button("FarClipCameras", "Câmera", [bind(GAME, "GameController", "FarClipCameras")], 0, -30, 150, 40),
        ]),
        node("controllerButtons", rect(380, -200, 500, 300),
             comp("AtualizarSlidesCarro", suspencao_bool=True, suspencao__suspFrente=f"{ctrl}/SetFrontSuspension",
                  suspencao__suspTras=f"{ctrl}/SetRearSuspension"), active=not race, children=[
            button("LigarDesligarNeonCarro", "Neon", [bind(GAME, "GameController", "LigarDesligarNeonCarro")],
                   -160, 100, 150, 50),
            button("LigarDesligarNeonOSC", "Neon pulsante", [bind(GAME, "GameController", "LigarDesligarNeonOSC")],
                   0, 100, 150, 50),
            button("GiroFlex", "Giroflex", [bind(GAME, "GameController", "GiroFlex")], 160, 100, 150, 50),
            slider("SetFrontSuspension", 0, 0.6, 0.4, [bind(GAME, "GameController", "SetFrontSuspension")],
                   0, 30, 300, 30),
            slider("SetRearSuspension", 0, 0.6, 0.4, [bind(GAME, "GameController", "SetRearSuspension")],
                   0, -10, 300, 30),
            button("Respawn", "Voltar à pista", [bind(GAME, "GameController", "Respawn")], 0, -70, 200, 50),
        ], comment="Shown from the countdown on in a race; always on the free map. The ride-height sliders "
                    "show the car's stored values."),
        button("bntPrint", "Foto", [bind(PRINT, "CameraPrint", "EsconderMostrarUI")], 430, 330, 100, 50),
        button("bntLogo", "slammed", [bind(PRINT, "CameraPrint", "EsconderMostrarUI")], 560, -320, 140, 50,
               active=False, sprite="HUD/Logo"),
        node("canvasGeral", rect(0, 0, 1280, 720), children=[
            button("IrMenu", "Menu", [bind(LOADING, "LoadingBarScript", "IrMenu")], -580, 320, 100, 50),
            button("Opcoes", "Opções", [apply_switch(f"{HUD}/canvasGeral/Opcoes")], -460, 320, 120, 50,
                   extra=[switch(show=[OP])]),
        ]),
        node("canvasLocaisMapa", rect(0, 300, 400, 60), children=[text("NomeMapa", title, 0, 0, 300, 40)]),
    ])


def race_ui():
    r = f"{C}/Corrida"
    return node("Corrida", rect(0, 120, 600, 200), comp(
        "RaceUi", tracker=RACE, countdownText=f"{r}/countdownText", raceCompletedText=f"{r}/raceCompletedText"),
        children=[
            text("countdownText", "", 0, 40, 200, 80),
            node("raceCompletedText", rect(0, 0, 500, 80), label("RACE COMPLETED"), active=False, children=[
                button("MudarCena", "Voltar ao menu", [bind(LOADING, "LoadingBarScript", "MudarCena")],
                       0, -80, 240, 60)]),
        ])


# =============================================================================================
# Bounds: the ground, barriers beside the race roads, walls, ramps and slopes on the free map
# =============================================================================================

ROAD_HALF_WIDTH = 12  # m from the racing line to each barrier
BARRIER = (1, 1.2)    # thickness and height, m
FREE_MAP_HALF = 400   # m from the free map's centre to its walls


def ground(cx, cz, sx, sz):
    return node("Chao", comp("BoxCollider", size=[sx, 1, sz]), pos=(cx, -0.5, cz))


def box(name, centre, size, yaw=0, pitch=0):
    return node(name, comp("BoxCollider", size=[round(v, 3) for v in size]),
                pos=tuple(round(v, 3) for v in centre), rot=(round(pitch, 3), round(yaw, 3), 0))


def road_barriers(points):
    """Both sides of the loop through `points`: one box per stretch between nodes, at
    ROAD_HALF_WIDTH from the line along the normals at its ends, a little longer so the joints close."""
    import math
    line = [(p[0], p[2]) for p, _ in points]
    n = len(line)
    normals = []
    for i in range(n):
        (ax, az), (bx, bz) = line[i - 1], line[(i + 1) % n]
        dx, dz = bx - ax, bz - az
        length = math.hypot(dx, dz)
        normals.append((dz / length, -dx / length))  # to the right of the driving direction
    pieces = []
    for side, sign in (("Direita", 1), ("Esquerda", -1)):
        for i in range(n):
            j = (i + 1) % n
            a = (line[i][0] + sign * normals[i][0] * ROAD_HALF_WIDTH, line[i][1] + sign * normals[i][1] * ROAD_HALF_WIDTH)
            b = (line[j][0] + sign * normals[j][0] * ROAD_HALF_WIDTH, line[j][1] + sign * normals[j][1] * ROAD_HALF_WIDTH)
            dx, dz = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dz) + BARRIER[0]
            yaw = math.degrees(math.atan2(dx, dz))
            centre = ((a[0] + b[0]) / 2, BARRIER[1] / 2, (a[1] + b[1]) / 2)
            pieces.append(box(f"{side}{i}", centre, (BARRIER[0], BARRIER[1], length), yaw))
    return node("Barreiras", children=pieces, comment="Barriers beside the road, both sides of the racing line.")


def ramp(name, at, yaw, length, width, degrees):
    """A plank pitched up `degrees` along its heading; its low end sits on the ground at `at`."""
    import math
    t = 1.0
    a = math.radians(degrees)
    fwd = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
    half = length / 2 * math.cos(a)
    centre = (at[0] + fwd[0] * half, length / 2 * math.sin(a) - t / 2 * math.cos(a), at[1] + fwd[1] * half)
    return box(name, centre, (width, t, length), yaw, -degrees)


def free_map_bounds():
    h, t, tall = FREE_MAP_HALF, 2, 3
    walls = [box("Norte", (0, tall / 2, h), (2 * h + t, tall, t)), box("Sul", (0, tall / 2, -h), (2 * h + t, tall, t)),
             box("Leste", (h, tall / 2, 0), (t, tall, 2 * h + t)), box("Oeste", (-h, tall / 2, 0), (t, tall, 2 * h + t))]
    slopes = [ramp("Rampa1", (60, 60), 0, 16, 8, 12), ramp("Rampa2", (-90, 150), 90, 20, 10, 8),
              ramp("Ladeira1", (120, -120), 200, 60, 14, 4), ramp("Ladeira2", (-150, -60), -30, 40, 12, 6)]
    return [node("Muros", children=walls, comment="Walls round the free map."),
            node("Rampas", children=slopes, comment="Ramps and slopes, away from the spawn points.")]


def bounds(points):
    """The ground under the whole map, with barriers beside a race road or the free map's walls."""
    if points is None:
        size = 2 * FREE_MAP_HALF + 20
        return [ground(0, 0, size, size), *free_map_bounds()]
    xs = [p[0] for p, _ in points]
    zs = [p[2] for p, _ in points]
    margin = 60
    level = [ground((max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2, max(xs) - min(xs) + 2 * margin,
                    max(zs) - min(zs) + 2 * margin)]
    return level + [road_barriers(points)]


def map_scene(scene, title, prize, race, track):
    loading_ui, loading_ctrl = loading_panel(C)
    points, grid, spawn = track
    game = node("GameController", comp(
        "GameController", premios__sceneName=prize or "", colorsCars=PALETA_CARROS, colorsWhells=PALETA_RODAS,
        audioListner="Main Camera", controllerButtons=f"{HUD}/controllerButtons", fade=f"{C}/fade"))
    photo = node("CameraPrint", comp(
        "CameraPrint", carro__dashboard=f"{HUD}/dashboard", carro__controllerButtons=f"{HUD}/controllerButtons",
        carro__bntPrint=f"{HUD}/bntPrint", carro__bntLogo=f"{HUD}/bntLogo", carro__canvasGeral=f"{HUD}/canvasGeral",
        carro__canvasLocaisMapa=f"{HUD}/canvasLocaisMapa"))
    ctrls = [
        node("SaveController", comp("SaveController")),
        node("IniciarAdmob", comp("IniciarAdmob")),
        game,
        photo,
        loading_ctrl,
        opceos_controller(menu=False),
    ]
    level = bounds(points)
    if race:
        ctrls += [
            node("RaceTracker", comp(
                "RaceTracker", raceType="Circuit", laps=2, opponentCount=3, playerGridSlot=0, countdownSeconds=3,
                playerGraceSeconds=20,
                opponentTemplates=[f"Oponentes/{c}" for c in race["opponents"]], ResourceFolder="PlayerVehicles/",
                ui=f"{C}/Corrida")),
            node("RaceMapHooks", comp("RaceMapHooks", nomeCarros=CARS, ResourceFolder="PlayerVehicles/")),
        ]
        level += [
            racing_line(points, race["speed"], race["corner"]),
            node("LinhaChegada", comp("BoxCollider", isTrigger=True, size=[2, 4, 30]), tag="FinishLine"),
            node("Checkpoints", children=[
                node(f"Checkpoint{i}", comp("BoxCollider", isTrigger=True, size=[30, 4, 30]),
                     comp("RaceCheckpoint", checkpointType="TimeCheckpoint", timeToAdd=10), pos=points[i][0])
                for i in race["checkpoints"]]),
            node("Grid", children=[node(f"Largada{i}", comp("RaceGridSlot"), pos=g, rot=(0, 90, 0))
                                   for i, g in enumerate(grid)]),
            node("Intro", comp("Animator", controller={
                "name": "IntroPista", "clips": [{"name": "Sobrevoo", "length": 3, "events": [
                    {"time": 3, "type": "StartingRaceCountDown", "handler": "StartCountDownAfterAnimation"}]}],
                "states": [{"name": "Sobrevoo", "clip": "Sobrevoo"}]}), comp("StartingRaceCountDown"),
                comment="The intro fly-over; when it ends the countdown starts."),
        ]
    else:
        ctrls.append(node("SpawnController", comp(
            "SpawnController", SpawnPoint="Pista/Nascimento", nomeCarros=CARS,
            SpawnPointTorviVeiculos1="Pista/NascimentoGaragem1", SpawnPointTorviVeiculos2="Pista/NascimentoGaragem2")))
        level += [
            node("Nascimento", pos=spawn[0], rot=(0, spawn[1], 0)),
            node("NascimentoGaragem1", pos=(20, 0, -10), rot=(0, 180, 0)),
            node("NascimentoGaragem2", pos=(-20, 0, -10), rot=(0, 180, 0)),
        ]
    canvas = node(C, rect(0, 0, 1280, 720), children=[
        hud(bool(race), title),
        race_ui() if race else None,
        opcoes_panel(menu=False),
        loading_ui,
        *fps_widgets(C),
        node("fade", rect(0, 0, 1280, 720), image("HUD/Fade", color=[0, 0, 0, 1]), active=False),
    ])
    return {"name": scene, "objects": [
        node("Main Camera", comp("Camera", fieldOfView=60, farClip=800), comp("ChaseCamera", distance=6, height=2),
             comp("AudioListener"), pos=(0, 3, -8), tag="MainCamera"),
        sun(),
        node("PostProcessVolume", comp("PostProcessVolume", motionBlur={"enabled": False})),
        node(CTRL, children=ctrls),
        node("Pista", children=level),
        canvas,
    ]}


# The first race: a rounded rectangle 320 m by 140 m; the finish line crosses the start straight
# at the origin, the grid lies behind it. Corners are (x, z).
CIDADE = [(160, 0), (160, 140), (-160, 140), (-160, 0)]
# The second race: a longer loop with a kink on the back straight and a hairpin.
SERRA = [(200, 0), (240, 120), (120, 200), (0, 160), (-120, 220), (-220, 120), (-200, 0)]
GRID = [(-10, 0, 3), (-18, 0, -3), (-26, 0, 3), (-34, 0, -3)]


def track_scenes():
    (s1, t1, p1), (s2, t2, p2), (s3, t3, _) = TRACKS
    cidade = rounded_line(CIDADE, 40)
    serra = rounded_line(SERRA, 35)
    straights = lambda line: [i for i, (_, arc) in enumerate(line) if not arc]  # noqa: E731
    return [
        map_scene(s1, t1, p1, {"opponents": ["Tatu", "Corisco", "Tatu"], "speed": 150, "corner": 60,
                               "checkpoints": straights(cidade)[2::3]},
                  (cidade, GRID, None)),
        map_scene(s2, t2, p2, {"opponents": ["Corisco", "Viatura", "Brisa"], "speed": 160, "corner": 55,
                               "checkpoints": straights(serra)[2::3]},
                  (serra, GRID, None)),
        map_scene(s3, t3, None, None, (None, None, ((0, 0, 0), 0))),
    ]

def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--skip", default="", help="comma-separated component types to leave out")
    args = ap.parse_args()
    k.SKIP.update(t for t in args.skip.split(",") if t)
    os.makedirs(SCENES, exist_ok=True)
    k.write_scene(os.path.join(SCENES, "Menu.json"), menu_scene())
    for scene in track_scenes():
        k.write_scene(os.path.join(SCENES, scene["name"] + ".json"), scene)
    res = os.path.join(ROOT, "content", "resources", "Oponentes")
    os.makedirs(res, exist_ok=True)
    for car in CARS:
        k.write_scene(os.path.join(res, car + ".json"), opponent_resource(car))


if __name__ == "__main__":
    main()
