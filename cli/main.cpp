// kalorvis-archive: the archive of the recorder's samples on the command line.
#include <langinfo.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/archive_command.h"
#include "cli/command_context.h"
#include "platform/code_set_text.h"
#include "platform/error_log.h"

int main(int argc, char** argv) {
    // Only the character type of the user's locale: messages are written in
    // its code set; numbers and dates keep the program's own forms.
    std::setlocale(LC_CTYPE, "");
    const std::string codeSet = ::nl_langinfo(CODESET);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = kalorvis::runArchiveCommand(args, std::cout, std::cerr, codeSet);
    std::cout.flush();
    if (!std::cout.good()) {
        // A full disk or a closed pipe behind standard output: the output is
        // not whole, whatever the command did.
        std::cerr << kalorvis::utf8ToCodeSetText(
            kalorvis::errorLine(kalorvis::kArchiveProgramName,
                                "nie udało się wypisać całego wyniku"),
            codeSet);
        return kalorvis::kExitError;
    }
    return code;
}
