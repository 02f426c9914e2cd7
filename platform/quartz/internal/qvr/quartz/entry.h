// The Quartz journal format and entry type: every public Quartz call is written with the
// entry-point kit (qvr/support/entry.h) and shows its arguments as journal_format.h describes.
//
//   void CGContextFillRect(CGContextRef c, CGRect rect) {
//     Entry call("CGContextFillRect", c, rect);
//     if (Context* context = context_of(c)) guarded([&] { ... });
//   }
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include "qvr/cf/journal.h"
#include "qvr/quartz/context_internal.h"
#include "qvr/quartz/data_consumer.h"
#include "qvr/quartz/function.h"
#include "qvr/quartz/journal_format.h"
#include "qvr/quartz/pdf_document.h"
#include "qvr/quartz/shading.h"

namespace qvr::quartz {

// Quartz objects by tag (of their address: a released object still reads as the tag it had),
// Quartz's geometry as journal_format.h shows it, and Core Foundation's arguments as there.
struct JournalFormat : cf::JournalFormat {
  using cf::JournalFormat::text;
  static std::string text(CGContextRef v) { return support::tag(v, kContextTag); }
  static std::string text(CGPathRef v) { return support::tag(v, kPathTag); }
  static std::string text(CGColorRef v) { return support::tag(v, kColorTag); }
  static std::string text(CGColorSpaceRef v) { return support::tag(v, kColorSpaceTag); }
  static std::string text(CGImageRef v) { return support::tag(v, kImageTag); }
  static std::string text(CGDataProviderRef v) { return support::tag(v, kDataProviderTag); }
  static std::string text(CGDataConsumerRef v) { return support::tag(v, kDataConsumerTag); }
  static std::string text(CGFunctionRef v) { return support::tag(v, kFunctionTag); }
  static std::string text(CGShadingRef v) { return support::tag(v, kShadingTag); }
  static std::string text(CGPDFDocumentRef v) { return support::tag(v, kPDFDocumentTag); }
  static std::string text(CGPoint v) { return format(v); }
  static std::string text(CGSize v) { return format(v); }
  static std::string text(CGRect v) { return format(v); }
  static std::string text(const CGAffineTransform& v) { return format(v); }
};

using Entry = support::Entry<JournalFormat>;
using support::guarded;
using support::lazy;
using support::present;
using support::tagged;

}  // namespace qvr::quartz
