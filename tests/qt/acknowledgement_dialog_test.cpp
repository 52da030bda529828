// "Potwierdzenie przekroczenia": a first entry needs initials; a correction
// opens with the entry it corrects filled in and needs every field it had.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/archive/acknowledgement_dialog.h"
#include "watch/live_excursions.h"

namespace kalorvis {
namespace {

// Pointers into the open dialog, looked up by object name so the tests can drive its fields. The
// dialog owns the widgets, so a Form is good only inside the check that receives it, while the
// dialog is still up.
struct Form {
    QDialog* dialog = nullptr;
    QLineEdit* initials = nullptr;
    QPlainTextEdit* comment = nullptr;
    QLineEdit* action = nullptr;
    QPushButton* save = nullptr;
};

// Runs check on the form once it is up, then leaves it with Save or Cancel.
std::optional<Acknowledgement> answer(const Acknowledgement* corrected,
                                      std::function<void(Form&)> check, bool liveOnly = false) {
    Excursion excursion;
    excursion.liveOnly = liveOnly;
    // Start and end are 40 apart, matching the 40 minutes below; the extreme of 95 tenths (9.5)
    // lies above the limit of 80 (8.0).
    excursion.start = 29550800;
    excursion.end = 29550840;
    excursion.minutes = 40;
    excursion.extremeTenths = 95;
    excursion.limitTenths = 80;
    // Queued before the dialog opens, because askAcknowledgement does not return until the dialog
    // is left; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [check] {
        Form form;
        form.dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(form.dialog, nullptr);
        form.initials = form.dialog->findChild<QLineEdit*>(QStringLiteral("initials"));
        form.comment = form.dialog->findChild<QPlainTextEdit*>(QStringLiteral("comment"));
        form.action = form.dialog->findChild<QLineEdit*>(QStringLiteral("action"));
        form.save = form.dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        check(form);
        // A click on a disabled button does nothing and would leave the dialog open for good, so a
        // check that ends with Save disabled leaves by reject instead.
        if (form.save->isEnabled())
            form.save->click();
        else
            form.dialog->reject();
    });
    return askAcknowledgement(nullptr, excursion, corrected, ",");
}

TEST(AcknowledgementDialog, AFirstEntryNeedsInitials) {
    const auto entry = answer(nullptr, [](Form& form) {
        EXPECT_TRUE(form.initials->text().isEmpty());
        EXPECT_FALSE(form.save->isEnabled());
        form.initials->setText(QStringLiteral("AB"));
        EXPECT_TRUE(form.save->isEnabled());
    });
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->initials, "AB");
    // The entry carries the start of the excursion it was asked for, which is what ties the two
    // together.
    EXPECT_EQ(entry->excursionStart, 29550800);
}

TEST(AcknowledgementDialog, ACorrectionOpensFilledAndNeedsTheSameFields) {
    Acknowledgement earlier;
    earlier.initials = "AB";
    earlier.comment = "drzwi otwarte";
    earlier.action = "zamknięto drzwi";
    earlier.writtenAtUtc = 1773100200;
    // The earlier entry has all three fields filled, so each of them is required here; a first
    // entry gets by with initials alone.
    const auto entry = answer(&earlier, [](Form& form) {
        EXPECT_EQ(form.initials->text(), QStringLiteral("AB"));
        EXPECT_EQ(form.comment->toPlainText(), QStringLiteral("drzwi otwarte"));
        EXPECT_EQ(form.action->text(), QStringLiteral("zamknięto drzwi"));
        EXPECT_TRUE(form.save->isEnabled());
        form.comment->clear();
        EXPECT_FALSE(form.save->isEnabled()) << "an emptied comment";
        // The comment is filled in again before the action is emptied, so the next refusal can
        // only come from the action.
        form.comment->setPlainText(QStringLiteral("dostawa towaru"));
        form.action->clear();
        EXPECT_FALSE(form.save->isEnabled()) << "an emptied action";
        form.action->setText(QStringLiteral("przeniesiono leki"));
        form.initials->setText(QStringLiteral("KW"));
        EXPECT_TRUE(form.save->isEnabled());
    });
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->initials, "KW");
    EXPECT_EQ(entry->comment, "dostawa towaru");
    EXPECT_EQ(entry->action, "przeniesiono leki");
}

TEST(AcknowledgementDialog, AnExcursionKnownFromALiveAlarmAloneSaysSo) {
    // Gives null when the dialog has no such label, so one lookup serves both the absent and the
    // present case.
    const auto note = [](Form& form) {
        return form.dialog->findChild<QLabel*>(QStringLiteral("liveOnlyNote"));
    };
    // Initials stay empty here, so Save is disabled and the helper cancels; only the missing note
    // matters, not the returned entry.
    answer(nullptr, [&](Form& form) { EXPECT_EQ(note(form), nullptr); });
    const auto entry = answer(
        nullptr,
        [&](Form& form) {
            ASSERT_NE(note(form), nullptr);
            EXPECT_EQ(note(form)->text(),
                      QStringLiteral("(") + QString::fromUtf8(kLiveOnlyMark) + QStringLiteral(")"));
            // Without initials the helper would cancel and there would be no entry to look at
            // below.
            form.initials->setText(QStringLiteral("KW"));
        },
        true);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->initials, "KW");
}

}  // namespace
}  // namespace kalorvis
