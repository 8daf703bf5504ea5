#include <cstdio>

int main() {
  std::puts("quorvex-scan: noch nicht fertig");
  return 2;
}
