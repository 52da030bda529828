#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/shared/save_as_dialog.h"
#include "platform/locale_info.h"
#include "report/chart_data.h"

class QLabel;
class QPushButton;

namespace kalorvis {

class ChartWidget;
class ErrorBox;

// The window "Wykres temperatury": the chart of a log (ChartWidget) and the
// button "Zapisz obraz...", which saves the chart as a PNG picture.
// Resizable; the chart's ticks follow its size.
class ChartWindow final : public QWidget {
    Q_OBJECT
  public:
    ChartWindow(ErrorBox& errorBox, LocaleInfo locale, QWidget* parent = nullptr);
    ~ChartWindow() override;

    // Shows chart in place of whatever the window showed.
    void showLog(LogChart chart);
    // The pane it followed holds no sample any more: says so in place of the
    // chart, and there is no picture to save.
    void showNoLog();
    // Whether a chart is shown (not the notice of showNoLog).
    bool showsLog() const;
    static const QString kNoLogText;

    // "Zapisz obraz...": asks for a file name, then writes the picture; a
    // failure goes to the error box.
    void saveImage();
    // The chart as a PNG file's bytes.
    QByteArray pngBytes() const;

    // A stand-in for the picture's save dialog (given the proposed name), for tests.
    using PathAsker = std::function<std::optional<std::string>(const QString& proposedName)>;
    void setImagePathAsker(PathAsker asker) { askImagePath_ = std::move(asker); }

    ChartWidget& chart() const { return *chart_; }

  private:
    ErrorBox& errorBox_;
    LocaleInfo locale_;
    ChartWidget* chart_ = nullptr;
    QLabel* noLog_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    SaveAsDialog imageDialog_;
    PathAsker askImagePath_;
};

}  // namespace kalorvis
