// One error type reaches the user: the box shows the message and why beneath
// it, a terminal and the log one line.

#include "platform/user_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/error_log.h"
#include "report/file_failure_text.h"

namespace kalorvis {
namespace {

TEST(UserError, BoxAndLineWithAndWithoutExplanation) {
    struct Case {
        UserError error;
        std::string box;
        std::string line;
    } const cases[] = {
        // The box adds the full stop to a lone message itself.
        {UserError("Nie można otworzyć archiwum"), "Nie można otworzyć archiwum",
         "Nie można otworzyć archiwum"},
        {UserError("Cannot create file /x/r.txt", "Nie ma takiego folderu."),
         "Cannot create file /x/r.txt.\nNie ma takiego folderu.",
         "Cannot create file /x/r.txt. Nie ma takiego folderu."},
        // ")" sorts before "." and gets none, as in the box.
        {UserError("Port (COM1)", "Wybierz inny."), "Port (COM1)\nWybierz inny.",
         "Port (COM1) Wybierz inny."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.boxMessage(), c.box);
        EXPECT_EQ(c.error.oneLine(), c.line);
        EXPECT_EQ(errorLine("kalorvis-archive", c.error), "kalorvis-archive: " + c.line + "\n");
    }
    EXPECT_EQ(errorLine(kProgramLogName, "powiadomienie nie dotarło"),
              "kalorvis: powiadomienie nie dotarło\n");
}

TEST(WriteFailureError, OneDescriptionForEveryFileTheProgramWrites) {
    const UserError create = writeFailureError("/tmp/a/r.pdf", WriteFailure::CannotCreate, ENOENT);
    EXPECT_EQ(std::string(create.what()), "Nie można utworzyć pliku /tmp/a/r.pdf.");
    EXPECT_EQ(create.explanation(), fileFailureExplanation(FileAction::Create, ENOENT));
    EXPECT_EQ(create.boxMessage(),
              "Nie można utworzyć pliku /tmp/a/r.pdf.\n"
              "Nie ma takiego folderu: wybierz folder, który istnieje.");

    const UserError shortWrite = writeFailureError("/tmp/r.csv", WriteFailure::ShortWrite, ENOSPC);
    EXPECT_EQ(std::string(shortWrite.what()),
              "Nie udało się zapisać całego pliku /tmp/r.csv (czy dysk nie jest pełny?).");
    EXPECT_EQ(shortWrite.explanation(), fileFailureExplanation(FileAction::Write, ENOSPC));

    // A file over the process's size limit says so rather than a number.
    EXPECT_EQ(fileFailureExplanation(FileAction::Write, EFBIG).find("Błąd systemu"),
              std::string::npos);
}

}  // namespace
}  // namespace kalorvis
