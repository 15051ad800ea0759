// The updater's command line, arguments separated by NUL: the window's reading and the terminal mode's
// either take it or refuse it with a message.
#include "renovo/command_line.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    renovo::Invocation::fromArguments(arguments);
    if (renovo::wantsTerminal(arguments)) {
        QString error;
        if (!renovo::parseTerminalRequest(arguments, error) && error.isEmpty())
            std::abort();
    }
    return 0;
}
