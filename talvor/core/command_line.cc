#include "core/command_line.h"

namespace talvor {

Command ParseCommandTail(std::string_view tail) {
  if (tail == "--help" || tail == "-h") return {CommandAction::kHelp, ""};
  if (tail == "--version") return {CommandAction::kVersion, ""};
  std::string_view first_word = tail.substr(0, tail.find(' '));
  if (first_word == "--") {
    tail.remove_prefix(first_word.size());
    size_t text = tail.find_first_not_of(' ');
    tail.remove_prefix(text == std::string_view::npos ? tail.size() : text);
  }
  return {CommandAction::kRun, std::string(tail)};
}

}  // namespace talvor
