#include <iostream>

int main() {
  std::cerr << "peelora-server: not ready yet\n";
  return 1;
}
