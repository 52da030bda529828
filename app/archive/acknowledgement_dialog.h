#pragma once

#include <optional>
#include <string>

#include "archive/archive_types.h"
#include "watch/excursions.h"

class QWidget;

namespace kalorvis {

// The form "Potwierdzenie przekroczenia": initials (required), comment and
// corrective action for an excursion. Nothing when cancelled. The entry's
// time is now; it is always a new entry, never an edit of an earlier one.
// A correction (corrected: the entry that counts now) opens with that
// entry's fields filled in and needs every field it had filled.
std::optional<Acknowledgement> askAcknowledgement(QWidget* parent, const Excursion& excursion,
                                                  const Acknowledgement* corrected,
                                                  const std::string& decimalSeparator);

}  // namespace kalorvis
