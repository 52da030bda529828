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
std::optional<Acknowledgement> askAcknowledgement(QWidget* parent, const Excursion& excursion,
                                                  const std::string& decimalSeparator);

}  // namespace kalorvis
