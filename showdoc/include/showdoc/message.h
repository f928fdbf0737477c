// What a program tells the user in a box: its kind, title and text, built by the Qt-free code in
// the user's language and shown by the window (desktop::show).
#pragma once

#include <string>

namespace showdoc {

struct Message {
    // A box with OK of its kind, or a yes/no question that No answers on Enter: Question, or
    // WarningQuestion, shown as a warning, before a step that can't be undone.
    enum class Kind { Information, Warning, Error, Question, WarningQuestion };
    Kind kind = Kind::Error;
    std::string title;
    std::string text;

    bool operator==(const Message&) const = default;
};

}  // namespace showdoc
