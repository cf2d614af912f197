/*
 * Wraps a CLI11 parser so that programs bind their own variables to options by chained calls and
 * then parse once. The bound variables are held by reference and written during parse, so they
 * must outlive it.
 */
#include "training/common/command_line.h"

#include <CLI/CLI.hpp>

namespace kob::training {

command_line::command_line(const std::string& purpose) : app_(std::make_unique<CLI::App>(purpose)) {
  app_->add_option("--data", data_, "The folder of photos and footage")
      ->required()
      ->check(CLI::ExistingDirectory);
}

// Defined here because the header only declares CLI::App, and unique_ptr needs the complete type
// to delete it.
command_line::~command_line() = default;

template <typename T>
command_line& command_line::option(const std::string& name, T& variable, const std::string& help) {
  if constexpr (std::is_same_v<T, bool>) {
    app_->add_flag(name, variable, help);
  } else {
    app_->add_option(name, variable, help)->capture_default_str();
  }
  return *this;
}

using text = const std::string&;
// The template's body is visible only here, so another type of option needs its own line.
template command_line& command_line::option(text, bool&, text);
template command_line& command_line::option(text, int&, text);
template command_line& command_line::option(text, unsigned&, text);
template command_line& command_line::option(text, double&, text);
template command_line& command_line::option(text, std::string&, text);
template command_line& command_line::option(text, std::filesystem::path&, text);

std::filesystem::path command_line::parse(int argc, char** argv) {
  try {
    app_->parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A request for help arrives as a ParseError too; exit prints the fitting text and returns the
    // status.
    std::exit(app_->exit(error));
  }
  return data_;
}

}  // namespace kob::training
