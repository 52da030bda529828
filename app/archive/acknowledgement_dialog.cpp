#include "app/archive/acknowledgement_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>

#include "app/archive/archive_texts.h"

namespace kalorvis {

std::optional<Acknowledgement> askAcknowledgement(QWidget* parent, const Excursion& excursion,
                                                  const std::string& decimalSeparator) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AcknowledgementDialog"));
    dialog.setWindowTitle(QStringLiteral("Potwierdzenie przekroczenia"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(
        new QLabel(QStringLiteral("%1, %2 \u2013 %3, skrajna %4")
                       .arg(excursionKindText(excursion, decimalSeparator),
                            archiveMinuteText(excursion.start), archiveMinuteText(excursion.end),
                            tenthsDegreesText(excursion.extremeTenths, decimalSeparator)),
                   &dialog));
    auto* initials = new QLineEdit(&dialog);
    initials->setObjectName(QStringLiteral("initials"));
    auto* comment = new QPlainTextEdit(&dialog);
    comment->setObjectName(QStringLiteral("comment"));
    auto* action = new QLineEdit(&dialog);
    action->setObjectName(QStringLiteral("action"));
    form->addRow(QStringLiteral("Inicjały:"), initials);
    form->addRow(QStringLiteral("Komentarz:"), comment);
    form->addRow(QStringLiteral("Działanie naprawcze:"), action);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Zapisz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // Who acknowledged is the one thing an entry cannot do without.
    QObject::connect(initials, &QLineEdit::textChanged, &dialog, [&](const QString& text) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!text.trimmed().isEmpty());
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    Acknowledgement entry;
    entry.excursionStart = excursion.start;
    entry.above = excursion.above;
    entry.initials = initials->text().trimmed().toStdString();
    entry.comment = comment->toPlainText().trimmed().toStdString();
    entry.action = action->text().trimmed().toStdString();
    entry.writtenAtUtc = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return entry;
}

}  // namespace kalorvis
