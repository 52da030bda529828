/*
 * Defines the fixed table of help lines that the Help window joins with newlines into one text.
 * The views point at string literals, so they stay valid for the whole run.
 */
#include "app/recorder/help_text.h"

namespace kalorvis {

// One entry more than kHelpLineCount does not compile; one fewer leaves an empty line at the end.
const std::array<std::string_view, kHelpLineCount> kHelpLines = {
    "",
    "1. Informacje ogólne",
    "",
    "   Program służy do odbioru i zobrazowania ",
    "danych pobranych z układu ",
    "Velquista.",
    "Po pobraniu danych są one wyświetlone w ",
    "ekranie po prawej stronie.",
    "Program umożliwia podgląd temperatur : ",
    "- maksymalnej,",
    "- minimalnej, ",
    "- średniej,  ",
    "",
    "2. Wymagania programu",
    "",
    "- wolny port COM1,",
    "- system operacyjny Windows,",
    "",
    "3. Obsługa programu. ",
    "     ",
    "  Do obsługi służy rząd przycisków w górnym ",
    "pasku. Szerszy opis wydaje się być zbędny :) ",
    "",
    "",
    "",
};

}  // namespace kalorvis
