/*
 * Builds a modal form for signing one excursion and turns what was typed into a new
 * Acknowledgement, or into nothing when the form is left without saving. When an earlier entry is
 * handed in as corrected, its text fills the fields first and decides which of them must stay
 * filled. One check governs the Save button: it runs once after the fields are filled and again on
 * each text change, so the values read after exec have already passed it.
 */
#include "app/archive/acknowledgement_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/archive/archive_texts.h"
#include "platform/clock.h"
#include "watch/live_excursions.h"

namespace kalorvis {

std::optional<Acknowledgement> askAcknowledgement(QWidget* parent, const Excursion& excursion,
                                                  const Acknowledgement* corrected,
                                                  const std::string& decimalSeparator) {
    // The dialog lives on the stack and owns its widgets, so the raw pointers below stay good
    // until the function returns, also after exec has ended.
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
    if (excursion.liveOnly) {
        // Nothing in the archive's samples to look at: said before it is signed.
        auto* live = new QLabel(
            QStringLiteral("(") + QString::fromUtf8(kLiveOnlyMark) + QStringLiteral(")"), &dialog);
        live->setObjectName(QStringLiteral("liveOnlyNote"));
        form->addRow(live);
    }
    if (corrected) {
        auto* note = new QLabel(QStringLiteral("Poprawka wpisu %1 z %2")
                                    .arg(QString::fromStdString(corrected->initials),
                                         archiveUtcText(corrected->writtenAtUtc)),
                                &dialog);
        note->setObjectName(QStringLiteral("correctionNote"));
        form->addRow(note);
    }
    auto* initials = new QLineEdit(&dialog);
    initials->setObjectName(QStringLiteral("initials"));
    auto* comment = new QPlainTextEdit(&dialog);
    comment->setObjectName(QStringLiteral("comment"));
    // Tab moves on to the next field, as in every other field of the form;
    // Enter starts a new line of the comment.
    comment->setTabChangesFocus(true);
    auto* action = new QLineEdit(&dialog);
    action->setObjectName(QStringLiteral("action"));
    form->addRow(QStringLiteral("Inicjały:"), initials);
    form->addRow(QStringLiteral("Komentarz:"), comment);
    form->addRow(QStringLiteral("Działanie naprawcze:"), action);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Zapisz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    // Filled before the signals are connected, so the explicit update() below is what brings the
    // button in line with this text.
    if (corrected) {
        initials->setText(QString::fromStdString(corrected->initials));
        comment->setPlainText(QString::fromStdString(corrected->comment));
        action->setText(QString::fromStdString(corrected->action));
    }
    // Who acknowledged is the one thing an entry cannot do without; a
    // correction keeps every field the corrected entry had.
    const auto complete = [&] {
        // A field is demanded only if the corrected entry had text in it. With a corrected comment
        // "door open" and an empty action, saving needs initials and some comment, while the
        // action may stay blank. Spaces alone count as empty.
        const bool needComment = corrected && !corrected->comment.empty();
        const bool needAction = corrected && !corrected->action.empty();
        return !initials->text().trimmed().isEmpty() &&
               (!needComment || !comment->toPlainText().trimmed().isEmpty()) &&
               (!needAction || !action->text().trimmed().isEmpty());
    };
    // Holds locals by reference; the connections may keep it because the signals arrive while exec
    // runs inside this function.
    const auto update = [&] { buttons->button(QDialogButtonBox::Ok)->setEnabled(complete()); };
    // Without this first call a new form would open with Save enabled and no initials.
    update();
    QObject::connect(initials, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(comment, &QPlainTextEdit::textChanged, &dialog, update);
    QObject::connect(action, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // exec runs an event loop of its own, so excursion and corrected must stay alive until the
    // dialog closes.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    Acknowledgement entry;
    entry.excursionStart = excursion.start;
    entry.above = excursion.above;
    // Trimmed just as the check trims them, so a field that passed as filled is stored filled.
    entry.initials = initials->text().trimmed().toStdString();
    entry.comment = comment->toPlainText().trimmed().toStdString();
    entry.action = action->text().trimmed().toStdString();
    // The time of saving, not of opening the form.
    entry.writtenAtUtc = SystemClock{}.utcSeconds();
    return entry;
}

}  // namespace kalorvis
