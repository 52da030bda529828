# Precompiled headers for the targets with many sources over heavy headers
# (Qt Widgets, GoogleTest): such a header is parsed once per target instead of
# once per source. KALORVIS_PCH=OFF builds without them, which also shows a
# source that leans on a header it does not include itself.
option(KALORVIS_PCH "Precompile the heavy headers of the Qt and test targets" ON)

set(KALORVIS_PCH_STD <algorithm> <chrono> <cstdint> <functional> <memory> <optional> <string>
                     <vector>)
# Qt Gui only: graphics/ draws without widgets.
set(KALORVIS_PCH_QT_GUI ${KALORVIS_PCH_STD} <QColor> <QFont> <QImage> <QPainter> <QString>)
set(KALORVIS_PCH_QT_WIDGETS ${KALORVIS_PCH_QT_GUI} <QApplication> <QDialog> <QLabel> <QObject>
                            <QPointer> <QPushButton> <QTimer> <QVBoxLayout> <QWidget>)
set(KALORVIS_PCH_TESTS ${KALORVIS_PCH_STD} <gtest/gtest.h>)
set(KALORVIS_PCH_QT_TESTS ${KALORVIS_PCH_QT_WIDGETS} <gtest/gtest.h> <QTest>)

# kalorvis_precompile(target headers...)
function(kalorvis_precompile target)
    if(KALORVIS_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()
