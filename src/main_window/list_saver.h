// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// Saving the address list through the save dialog, as text or as CSV for an address-book
// import. The caller holds the saving busy state around it.
#include <functional>

class QWidget;

namespace quorvex {

class AddressList;
class Clock;
class Dialogs;

// csvMode is asked twice: for the proposed name, and again for the content once the dialog
// has closed, since the option may have changed meanwhile. A failed write is reported in a
// message naming the path and the reason; the list is never touched.
void SaveListThroughDialog(QWidget& parent, Dialogs& dialogs, const Clock& clock, const AddressList& list,
                           const std::function<bool()>& csvMode);

}  // namespace quorvex
