#include "app/shared/qt_polish_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace kalorvis {

namespace {

// Texts of Qt 6 that its Polish translation predates and leaves in English:
// the print dialog's choice of pages.
struct MissingText {
    const char* context;
    const char* source;
    const char* polish;
};
constexpr MissingText kMissingTexts[] = {
    {"QPrintSettingsOutput", "Pages", "Strony"},
};

// Qt's Polish translations with the texts they lack.
class QtPolishTranslator final : public QTranslator {
  public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (context != nullptr && source != nullptr) {
            for (const MissingText& text : kMissingTexts) {
                if (std::strcmp(context, text.context) == 0 &&
                    std::strcmp(source, text.source) == 0)
                    return QString::fromUtf8(text.polish);
            }
        }
        return QTranslator::translate(context, source, disambiguation, n);
    }
};

}  // namespace

QTranslator* installQtPolishTexts(QCoreApplication& app) {
    // The program speaks Polish whatever the user's locale, so Qt's part of
    // it does too.
    auto* translator = new QtPolishTranslator(&app);
    if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace kalorvis
