#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace kob::training {

// The options of a trainer or an evaluation. Each of them takes --data.
class command_line {
 public:
  explicit command_line(const std::string& purpose);
  ~command_line();

  // The variable's present value is the default. T is bool (a flag), int, unsigned, double,
  // std::string or std::filesystem::path.
  template <typename T>
  command_line& option(const std::string& name, T& variable, const std::string& help);

  // Returns the data folder. Ends the program after --help or a mistake.
  std::filesystem::path parse(int argc, char** argv);

 private:
  std::unique_ptr<CLI::App> app_;
  std::filesystem::path data_;
};

}  // namespace kob::training
