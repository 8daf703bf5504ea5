// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Saving the address list through the save dialog, as text or as CSV for an address-book
// import (the file type "Alle Dateien", the check box deciding which), or in a format of its
// own file type (list_writer.h: CSV with where each address was found, CSV with names, vCard).
// The caller holds the saving busy state around it.
#include <functional>

class QWidget;

namespace quorvex {

class AddressList;
class Clock;
class Dialogs;

// csvMode is asked twice: for the proposed name, and again for the content once the dialog
// has closed, since the option may have changed meanwhile. The name is used as chosen, with no
// extension added for either file type. A failed write is reported in a
// message naming the path and the reason; the list is never touched.
void SaveListThroughDialog(QWidget& parent, Dialogs& dialogs, const Clock& clock, const AddressList& list,
                           const std::function<bool()>& csvMode);

}  // namespace quorvex
