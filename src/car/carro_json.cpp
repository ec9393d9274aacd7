// Writes the car record field by field through the registry's value conversions.
#include "car/carro_json.h"

#include "platform/render/texture.h"

namespace slammed {
namespace {

template <class T>
void Put(Json& j, const char* name, const T& value) {
  j[name] = FieldTraits<T>::Write(value);
}

}  // namespace

Json CarroRecordJson(const Carro& car) {
  Json j = Json::object();
  Put(j, "NoS", car.NoS);
  Put(j, "NoSConsumption", car.NoSConsumption);
  Put(j, "NoSRegenerateTime", car.NoSRegenerateTime);

  const CarroConfig& c = car.carro;
  Json& cj = j["carro"];
  Put(cj, "carroIA", c.carroIA);
  Put(cj, "carroMenu", c.carroMenu);
  Put(cj, "carroDentroOficina", c.carroDentroOficina);
  Put(cj, "numeroCarro", c.numeroCarro);
  Put(cj, "idCarro", c.idCarro);
  Put(cj, "numTracao", c.numTracao);
  Put(cj, "rigCarScript", c.rigCarScript);
  Put(cj, "carroGameObject", c.carroGameObject);
  Put(cj, "corCarro", c.corCarro);
  Put(cj, "corVidro", c.corVidro);
  Put(cj, "corVidroTemp", c.corVidroTemp);
  Put(cj, "vectorCorCarro", c.vectorCorCarro);
  Put(cj, "vectorCorVidro", c.vectorCorVidro);
  Put(cj, "alfaVidro", c.alfaVidro);
  Put(cj, "corCarro_Glossiness", c.corCarro_Glossiness);
  Put(cj, "corCarro_Metallic", c.corCarro_Metallic);
  Put(cj, "meshRendererCarro", c.meshRendererCarro);
  Put(cj, "skineedNumMatCorCarro", c.skineedNumMatCorCarro);
  Put(cj, "skineedNumMatCorVidro", c.skineedNumMatCorVidro);
  Put(cj, "rigidCarro", c.rigidCarro);
  Put(cj, "massRigid", c.massRigid);
  Put(cj, "colisorCarro", c.colisorCarro);

  const Rodas& r = car.rodas;
  Json& rj = j["rodas"];
  Put(rj, "FL", r.FL);
  Put(rj, "FR", r.FR);
  Put(rj, "RL", r.RL);
  Put(rj, "RR", r.RR);
  Put(rj, "tamanhoPneu", r.tamanhoPneu);
  Put(rj, "flAnimator", r.flAnimator);
  Put(rj, "frAnimator", r.frAnimator);
  Put(rj, "rlAnimator", r.rlAnimator);
  Put(rj, "rrAnimator", r.rrAnimator);
  Put(rj, "rodaSelecionada", r.rodaSelecionada);
  Put(rj, "rodaPadrao", r.rodaPadrao);
  Put(rj, "corRoda", r.corRoda);
  Put(rj, "corRoda_Glossiness", r.corRoda_Glossiness);
  Put(rj, "corRoda_Metallic", r.corRoda_Metallic);
  Put(rj, "qtdRodasCarro", r.qtdRodasCarro);
  Put(rj, "vectorCorRoda", r.vectorCorRoda);
  Put(rj, "skineedMeshRendererRodas", r.skineedMeshRendererRodas);
  Put(rj, "meshRenderNumMatRodas", r.meshRenderNumMatRodas);
  Put(rj, "valorSuspensaoFrente", r.valorSuspensaoFrente);
  Put(rj, "valorSupensaoTras", r.valorSupensaoTras);
  Put(rj, "valorCambagemFrente", r.valorCambagemFrente);
  Put(rj, "valorCambagemTras", r.valorCambagemTras);
  Put(rj, "posRodaFrenteInit", r.posRodaFrenteInit);
  Put(rj, "posRodaTrasInit", r.posRodaTrasInit);
  Put(rj, "tamanhoRoda", r.tamanhoRoda);
  Put(rj, "tamanhoRodaColl", r.tamanhoRodaColl);

  const TamanhoRodas& t = car.tamanhoRodas;
  const float* pairs[][2] = {
      {&t.tamPneu_0, &t.tamCollPneu_0},   {&t.tamPneu_1, &t.tamCollPneu_1},   {&t.tamPneu_2, &t.tamCollPneu_2},
      {&t.tamPneu_3, &t.tamCollPneu_3},   {&t.tamPneu_4, &t.tamCollPneu_4},   {&t.tamPneu_5, &t.tamCollPneu_5},
      {&t.tamPneu_6, &t.tamCollPneu_6},   {&t.tamPneu_7, &t.tamCollPneu_7},   {&t.tamPneu_8, &t.tamCollPneu_8},
      {&t.tamPneu_9, &t.tamCollPneu_9},   {&t.tamPneu_10, &t.tamCollPneu_10}, {&t.tamPneu_11, &t.tamCollPneu_11},
      {&t.tamPneu_12, &t.tamCollPneu_12}};
  Json& tj = j["tamanhoRodas"];
  for (int k = 0; k < 13; ++k) {
    tj["tamPneu_" + std::to_string(k)] = *pairs[k][0];
    tj["tamCollPneu_" + std::to_string(k)] = *pairs[k][1];
  }

  const Neon& n = car.neonCarro;
  Json& nj = j["neonCarro"];
  Put(nj, "neon", n.neon);
  Put(nj, "corNeon", n.corNeon);
  Put(nj, "vectorCorNeon", n.vectorCorNeon);
  Put(nj, "neonCarroInstalado", n.neonCarroInstalado);
  Put(nj, "neonCarroLigado", n.neonCarroLigado);
  Put(nj, "oscNeonCarro", n.oscNeonCarro);

  Json& sj = j["sinalizadores"];
  Put(sj, "corFarolCarro", car.sinalizadores.corFarolCarro);
  Put(sj, "vectorCorFarol", car.sinalizadores.vectorCorFarol);

  Json& ij = j["initCarro"];
  Put(ij, "corCarro", car.initCarro.corCarro);
  Put(ij, "corRoda", car.initCarro.corRoda);
  Put(ij, "corNeon", car.initCarro.corNeon);
  Put(ij, "corFarol", car.initCarro.corFarol);

  const Ronco& ro = car.ronco;
  Json& roj = j["ronco"];
  Put(roj, "roncos", ro.roncos);
  Put(roj, "roncoSelecionado", ro.roncoSelecionado);
  Put(roj, "qtdRoncos", ro.qtdRoncos);
  Put(roj, "roncoInicial", ro.roncoInicial);

  const CarroSkin& s = car.carroSkin;
  Json& skj = j["carroSkin"];
  Put(skj, "skinAtiva", s.skinAtiva);
  Put(skj, "numSkin", s.numSkin);
  Put(skj, "skinsTextura", s.skinsTextura);
  Put(skj, "skinItem", s.skinItem);
  Put(skj, "animatorSkinItem", s.animatorSkinItem);
  Put(skj, "policia", s.policia);

  Put(j["sombra"], "projetorSombra", car.sombra.projetorSombra);
  Put(j, "tpsDistanceCam", car.tpsDistanceCam);
  Put(j, "tpsHeightCam", car.tpsHeightCam);
  Put(j, "tpsPitchAngle", car.tpsPitchAngle);
  return j;
}

}  // namespace slammed
