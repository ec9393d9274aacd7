// Links every object of slammed_persistence without slammed_car: the build fails if persistence needs a car symbol.
#include <cstdio>

int main() {
  std::puts("slammed_persistence links without slammed_car");
  return 0;
}
