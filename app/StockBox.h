// The list that label stock is chosen from, in the Print Labels dialog and the designer: the
// built-in layouts, then the installed template collection by brand and part number; typing
// any part of a name narrows it down.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "LabelLayout.h"

class QComboBox;

namespace zimbrel {

// Fills an editable box with every stock and makes it searchable; extra items (such as
// "Custom") follow. A name typed in full chooses its item.
void FillStockBox(QComboBox* box, const QStringList& extra = {});

// The stock of a name, built in or from the collection; nullopt for none.
std::optional<labels::TLabelLayout> StockOfName(const QString& name);

}  // namespace zimbrel
