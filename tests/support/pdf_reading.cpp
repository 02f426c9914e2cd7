/*
 * Reads finished PDF documents back so that tests can check them, and makes Core Foundation values
 * for the calls under test. read_back uses qpdf for structure: media boxes, document information
 * and encryption. Rendering uses Poppler to draw one page into a cairo image whose pixels can be
 * sampled. Damage is reported as a test failure inside read_back, while a document that Rendering
 * cannot open just leaves it without a surface.
 */
#include "pdf_reading.h"

#include <dirent.h>
#include <poppler.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pdf_test {

// Gives nullopt when the document cannot be read with this password. A wrong password adds no test
// failure, so a test can expect it; other errors add one.
std::optional<ReadBack> read_back(const std::string& document, const std::string& password) {
  try {
    QPDF pdf;
    // Keeps qpdf from printing its warnings; they are still collected, and anyWarnings reports
    // them below.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("written", document.data(), document.size(), password.c_str());
    ReadBack result;
    for (QPDFObjectHandle page : pdf.getAllPages()) {
      std::vector<QPDFObjectHandle> box = page.getKey("/MediaBox").getArrayAsVector();
      if (box.size() != 4) throw std::runtime_error("a page without a media box");
      result.media_boxes.push_back({box[0].getNumericValue(), box[1].getNumericValue(),
                                    box[2].getNumericValue(), box[3].getNumericValue()});
    }
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
      for (const std::string& key : info.getKeys()) {
        QPDFObjectHandle value = info.getKey(key);
        if (value.isString()) result.info[key] = value.getUTF8Value();
      }
    }
    int R = 0, P = 0, V = 0;
    QPDF::encryption_method_e stream_method, string_method, file_method;
    if (pdf.isEncrypted(R, P, V, stream_method, string_method, file_method)) {
      Protection protection;
      protection.revision = R;
      // Both streams and strings must use AES; a document that mixes methods counts as not AES.
      protection.aes = stream_method == QPDF::e_aes && string_method == QPDF::e_aes;
      // The key is a string of bytes: 16 bytes give 128 bits.
      protection.key_bits = static_cast<int>(pdf.getEncryptionKey().size() * 8);
      protection.allows_printing = pdf.allowPrintHighRes();
      protection.allows_copying = pdf.allowExtractAll();
      result.opened_as_owner = pdf.ownerPasswordMatched();
      result.owner_entry = pdf.getTrailer().getKey("/Encrypt").getKey("/O").getStringValue();
      result.protection = protection;
    }
    // Asked last, because qpdf reads objects on demand and the steps above can still raise
    // warnings. The result is returned all the same, with the failure already noted.
    if (pdf.anyWarnings()) ADD_FAILURE() << "the document is damaged: qpdf had to repair it";
    return result;
  } catch (const QPDFExc& e) {
    // A wrong password is the answer a negative check looks for; anything else is damage.
    if (e.getErrorCode() != qpdf_e_password)
      ADD_FAILURE() << "the document is damaged: " << e.what();
    return std::nullopt;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the document is damaged: " << e.what();
    return std::nullopt;
  }
}

// Pages count from 1 here and from 0 in Poppler. If the document or page cannot be had, surface_
// stays unset and pixel gives 0.
Rendering::Rendering(const std::string& document, int page, double scale, const char* password) {
  GBytes* bytes = g_bytes_new(document.data(), document.size());
  GError* error = nullptr;
  PopplerDocument* pdf = poppler_document_new_from_bytes(bytes, password, &error);
  g_bytes_unref(bytes);
  if (!pdf) {
    g_clear_error(&error);
    return;
  }
  if (PopplerPage* p = poppler_document_get_page(pdf, page - 1)) {
    double width = 0, height = 0;
    poppler_page_get_size(p, &width, &height);
    // Rounds to the nearest whole pixel: a width of 595.28 at scale 2 is 1190.56, which becomes
    // 1191.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale + 0.5),
                                          int(height * scale + 0.5));
    cairo_t* cr = cairo_create(surface_);
    // A new ARGB32 image is transparent; the white ground makes blank paper read as 0xFFFFFFFF,
    // distinct from the 0 that pixel gives outside the image.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    poppler_page_render(p, cr);
    cairo_destroy(cr);
    // Pending drawing must be finished before pixel reads the image memory directly.
    cairo_surface_flush(surface_);
    g_object_unref(p);
  }
  g_object_unref(pdf);
}

Rendering::~Rendering() {
  if (surface_) cairo_surface_destroy(surface_);
}

int Rendering::width() const {
  return cairo_image_surface_get_width(surface_);
}
int Rendering::height() const {
  return cairo_image_surface_get_height(surface_);
}

uint32_t Rendering::pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  // The stride counts bytes and may exceed width times 4, so the row is found in bytes before the
  // cast to 32-bit pixels.
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

CF string(const char* utf8) {
  return CF(CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

CF number(long value) {
  return CF(CFNumberCreate(nullptr, kCFNumberLongType, &value));
}

CF url_of(const std::string& path) {
  return CF(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false));
}

CF dictionary(std::initializer_list<std::pair<CFTypeRef, CFTypeRef>> entries) {
  // The type callbacks retain keys and values, so the dictionary keeps them after the caller
  // releases its own.
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // AddValue leaves an existing key alone, so of two entries with equal keys the first wins.
  for (const auto& [key, value] : entries) CFDictionaryAddValue(dict, key, value);
  return CF(dict);
}

}  // namespace pdf_test
