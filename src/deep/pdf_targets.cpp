// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/pdf_targets.h"

#include <poppler.h>

#include <memory>

#include "deep/gobject_ptr.h"
#include "deep/reference_decoder.h"

namespace quorvex::deep {

namespace {

class Lines {
 public:
  explicit Lines(std::size_t maxBytes) : maxBytes_(maxBytes) {}
  bool Full() const noexcept { return text_.size() >= maxBytes_; }
  void Add(std::string_view line) {
    if (line.empty() || Full()) return;
    text_.append(line.substr(0, maxBytes_ - text_.size()));
    text_ += '\n';
  }
  // A string poppler hands over to be freed.
  void Take(gchar* owned) {
    if (owned == nullptr) return;
    Add(owned);
    g_free(owned);
  }
  std::string Done() { return std::move(text_); }

 private:
  std::size_t maxBytes_;
  std::string text_;
};

void Links(PopplerPage* page, Lines& lines) {
  GList* links = poppler_page_get_link_mapping(page);
  for (GList* item = links; item != nullptr && !lines.Full(); item = item->next) {
    const auto* mapping = static_cast<PopplerLinkMapping*>(item->data);
    if (mapping->action != nullptr && mapping->action->type == POPPLER_ACTION_URI && mapping->action->uri.uri != nullptr) {
      lines.Add(DecodeAttributeValue(mapping->action->uri.uri));
    }
  }
  poppler_page_free_link_mapping(links);
}

void Fields(PopplerPage* page, Lines& lines) {
  GList* fields = poppler_page_get_form_field_mapping(page);
  for (GList* item = fields; item != nullptr && !lines.Full(); item = item->next) {
    PopplerFormField* field = static_cast<PopplerFormFieldMapping*>(item->data)->field;
    lines.Take(poppler_form_field_get_alternate_ui_name(field));
    switch (poppler_form_field_get_field_type(field)) {
      case POPPLER_FORM_FIELD_TEXT:
        lines.Take(poppler_form_field_text_get_text(field));
        break;
      case POPPLER_FORM_FIELD_CHOICE: {
        const gint count = poppler_form_field_choice_get_n_items(field);
        for (gint i = 0; i < count && !lines.Full(); ++i) lines.Take(poppler_form_field_choice_get_item(field, i));
        lines.Take(poppler_form_field_choice_get_text(field));
        break;
      }
      default:
        break;
    }
  }
  poppler_page_free_form_field_mapping(fields);
}

void Notes(PopplerPage* page, Lines& lines) {
  GList* annotations = poppler_page_get_annot_mapping(page);
  for (GList* item = annotations; item != nullptr && !lines.Full(); item = item->next) {
    lines.Take(poppler_annot_get_contents(static_cast<PopplerAnnotMapping*>(item->data)->annot));
  }
  poppler_page_free_annot_mapping(annotations);
}

}  // namespace

std::string PdfLinksAndFields(std::string_view pdf, std::size_t maxBytes) {
  GBytes* bytes = g_bytes_new_static(pdf.data(), pdf.size());
  GError* error = nullptr;
  GPtr<PopplerDocument> document(poppler_document_new_from_bytes(bytes, nullptr, &error));
  g_bytes_unref(bytes);
  if (error != nullptr) g_error_free(error);
  if (!document) return {};
  Lines lines(maxBytes);
  const int pages = poppler_document_get_n_pages(document.get());
  for (int i = 0; i < pages && !lines.Full(); ++i) {
    GPtr<PopplerPage> page(poppler_document_get_page(document.get(), i));
    if (!page) continue;
    Links(page.get(), lines);
    Fields(page.get(), lines);
    Notes(page.get(), lines);
  }
  return lines.Done();
}

}  // namespace quorvex::deep
