// vorka-cli: the command-line companion of VORKA.
#include <cstdio>

int main() {
  std::fputs("usage: vorka-cli COMMAND ...\n", stderr);
  return 2;
}
