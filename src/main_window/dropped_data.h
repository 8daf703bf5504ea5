// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What a drop on the list hands to the intake: whether it carries a file list at all, and the
// dropped paths in the drop's order.
#include <string>
#include <vector>

class QMimeData;

namespace quorvex {

struct DroppedData {
  bool carriesFileList = false;
  std::vector<std::string> paths;  // file-system bytes, exactly as the drop names them
};

// A drop carries a file list when it holds at least one local file URL; web addresses and
// plain text do not count.
DroppedData ReadDroppedData(const QMimeData& mime);

}  // namespace quorvex
