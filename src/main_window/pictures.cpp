// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/pictures.h"

#include <QtGlobal>

// Outside any namespace: the resource initialiser must be found by its plain name. The
// pictures sit in a static library, where nothing else would pull them into the program.
static void InitWindowPictures() { Q_INIT_RESOURCE(window_pictures); }

namespace quorvex {

namespace {

const char* ResourcePath(Picture picture) {
  switch (picture) {
    case Picture::Decoration: return ":/window/decoration.png";
    case Picture::Banner: return ":/window/banner.png";
    case Picture::BannerPointer: return ":/window/banner_pointer.png";
    case Picture::Info: return ":/window/info.png";
    case Picture::Help: return ":/window/help.png";
    case Picture::End: return ":/window/end.png";
    case Picture::WindowIcon: return ":/window/quorvex.png";
    case Picture::ListItem: return ":/window/list_item.png";
  }
  return "";
}

}  // namespace

QPixmap WindowPicture(Picture picture) {
  static const bool loaded = (InitWindowPictures(), true);
  (void)loaded;
  return QPixmap(QString::fromLatin1(ResourcePath(picture)));
}

QCursor BannerCursor() { return QCursor(WindowPicture(Picture::BannerPointer), 12, 1); }

}  // namespace quorvex
