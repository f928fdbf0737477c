// A Console for tests: keeps what a program printed, as standard output and standard error.
#pragma once

#include <QString>

#include "desktop/command_line.h"

namespace desktop {

class FakeConsole : public Console {
  public:
    void print(const QString& text) override { out += text; }
    void print_error(const QString& text) override { err += text; }

    QString out;
    QString err;
};

}  // namespace desktop
