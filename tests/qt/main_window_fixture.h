#pragma once

// Shared set-up of the main-window tests: the whole program's windows with a
// serial line in memory, a recording error box, answerable file dialogs and
// a clock the test sets.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/recorder/report_file_dialogs.h"
#include "app/shared/error_box.h"
#include "app/shell/program.h"
#include "platform/error_box_text.h"
#include "platform/widgets/qt_timer.h"
#include "tests/support/fake_serial_line.h"

namespace kalorvis::testing_support {

// Records each error box instead of showing it: its text and its caption.
class RecordingErrorBox final : public ErrorBox {
  public:
    explicit RecordingErrorBox(const ApplicationTitle* title = nullptr) : title_(title) {}
    void setTitle(const ApplicationTitle* title) { title_ = title; }
    void show(const std::string& message) override {
        texts.push_back(errorBoxText(message));
        captions.push_back(title_ ? title_->text() : std::string());
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;

  private:
    const ApplicationTitle* title_;
};

// File dialogs answered by the test: a path, or nothing for a cancel.
class ScriptedDialogs final : public ReportFileDialogs {
  public:
    std::optional<std::string> askSavePath() override {
        ++saveRuns;
        return saveAnswer;
    }
    std::optional<std::string> askOpenPath() override {
        ++openRuns;
        return openAnswer;
    }
    std::optional<std::string> saveAnswer;
    std::optional<std::string> openAnswer;
    int saveRuns = 0;
    int openRuns = 0;
};

class SetClock final : public Clock {
  public:
    std::int64_t monotonicMs() const override { return 0; }
    LocalDateTime localNow() const override { return now; }
    std::int64_t utcSeconds() const override { return utc; }
    LocalDateTime now{2024, 5, 9, 9, 5, 7};
    std::int64_t utc = 1715245507;  // 2024-05-09 9:05:07 UTC
};

// The program's seven windows on a FakeSerialLine; nothing is shown.
class MainWindowTest : public ::testing::Test {
  protected:
    explicit MainWindowTest(LocaleInfo locale = LocaleInfo::polish()) {
        Program::Options options;
        options.locale = std::move(locale);
        options.makeLine = [this](UiDispatcher&) -> std::unique_ptr<SerialLine> {
            auto line = std::make_unique<FakeSerialLine>();
            line_ = line.get();
            return line;
        };
        options.errorBox = &errors_;
        options.dialogs = &dialogs_;
        options.clock = &clock_;
        program_ = std::make_unique<Program>(std::move(options));
        errors_.setTitle(&program_->title());
    }

    // Start-up without letting the event loop run, so timers tick only when
    // a test calls their handlers.
    void createWindows() {
        program_->createWindows();
        form1().timer1().setEnabled(false);
        form1().session().timer4().setEnabled(false);
    }

    TForm1& form1() { return program_->form1(); }
    FakeSerialLine& line() { return *line_; }

    // Brings the recorder into view: greeting acknowledged, temperature read.
    void completeReading(std::vector<std::uint8_t> temperatureBytes) {
        line().deliver({0x03, 0x00});
        form1().session().Timer4Timer();
        line().deliver(temperatureBytes);
        form1().session().Timer4Timer();
    }

    RecordingErrorBox errors_;
    ScriptedDialogs dialogs_;
    SetClock clock_;
    FakeSerialLine* line_ = nullptr;
    std::unique_ptr<Program> program_;
};

}  // namespace kalorvis::testing_support
