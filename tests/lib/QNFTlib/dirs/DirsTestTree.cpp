/*
 * Creates the fixed tree through the unit root, and runs shell texts for the tests, splitting
 * their output into lines.
 */
#include "DirsTestTree.h"

#include <filesystem>
#include <sstream>

namespace dirstest {

void buildTree(const qntest::UnitRoot& root) {
  const std::string t = kTree;
  root.writeFile(t + "/Alpha.txt", "a");
  root.writeFile(t + "/Charlie.log", "charlie");
  root.writeFile(t + "/README", "readme");
  root.writeFile(t + "/bravo/echo.txt", "echo!");
  root.writeFile(t + "/bravo/golf.dat", "golf");
  root.writeFile(t + "/bravo/Foxtrot/hotel.txt", "hotel");
  root.writeFile(t + "/bravo/Foxtrot/India.TXT", "india");
  root.writeFile(t + "/delta/juliet.txt", "juliet");
  root.writeFile(t + "/delta/lima/mike.txt", "mike");
  // Kilo holds no file, so no writeFile call creates it. std::filesystem knows nothing of the unit
  // root, hence the real() path.
  std::filesystem::create_directories(root.real(t + "/delta/Kilo"));
}

std::vector<std::string> lines(const std::string& script, const std::vector<std::string>& args) {
  // With `sh -c` the word after the script becomes $0; the second "sh" fills that place so that
  // args start at $1.
  std::vector<std::string> argv = {"sh", "-c", script, "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::istringstream in(qntest::commandOutput(argv));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace dirstest
