#pragma once

#include <QString>

class QDialog;

namespace qf {

// The body of a sheet whose content comes later: the app's name and a "Done" button that closes it.
void fillStandInSheet(QDialog& sheet, const QString& app);

} // namespace qf
