// PDF contexts over files: the document appears at its path complete, or not at all.
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf_reading.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

// The media box is 100 points each way and red_page fills only its lower left quarter. Rendering
// counts rows from the top, so pixel (25, 75) lies about 25 points above the bottom edge, inside
// the red square.
const CGRect kMedia = {{0, 0}, {100, 100}};

// Passing no page info gives the page the context's own media box, which read_back later counts as
// one entry per page.
void red_page(CGContextRef c) {
  CGContextBeginPage(c, nullptr);
  fill(c, CGRectMake(0, 0, 50, 50), 1, 0, 0);
  CGContextEndPage(c);
}

// fclose flushes the buffered bytes, so a context made afterwards finds the old contents whole on
// disk.
void write_file(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

TEST(PDFFile, TheDocumentAppearsCompleteWhenTheContextGoesAndReplacesWhatWasThere) {
  TemporaryFolder dir;
  std::string path = dir.file("report.pdf");
  write_file(path, "the previous report");
  CF url = url_of(path);
  CGContextRef c = CGPDFContextCreateWithURL(url.as<CFURLRef>(), &kMedia, nullptr);
  ASSERT_NE(c, nullptr);
  for (int page = 0; page < 3; ++page) {
    red_page(c);
    // Finished pages must not reach the path while the context lives: a reader still sees the old
    // bytes after each of the three pages.
    EXPECT_EQ(file_contents(path), "the previous report");
  }
  CGContextRelease(c);
  std::optional<ReadBack> read = read_back(file_contents(path));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->media_boxes.size(), 3u);
  EXPECT_EQ(Rendering(file_contents(path), 3).pixel(25, 75), kRed);
  // The exact listing also shows that no temporary file was left beside the report.
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"report.pdf"});
}

TEST(PDFFile, ClosingPutsTheFileInPlaceBeforeTheContextGoes) {
  TemporaryFolder dir;
  std::string path = dir.file("closed.pdf");
  CF url = url_of(path);
  CGContextRef c = CGPDFContextCreateWithURL(url.as<CFURLRef>(), &kMedia, nullptr);
  red_page(c);
  CGPDFContextClose(c);
  std::string closed = file_contents(path);
  EXPECT_TRUE(read_back(closed));
  // A page begun after the close must change nothing. The release that follows may not write the
  // document a second time either, which the byte for byte comparison with `closed` checks.
  red_page(c);
  CGContextRelease(c);
  EXPECT_EQ(file_contents(path), closed);
}

// The consumer has an owner of its own: the file is in place once both have let it go.
TEST(PDFFile, OverAFileConsumerTheFileAppearsWhenTheLastOwnerLetsGo) {
  TemporaryFolder dir;
  std::string path = dir.file("consumer.pdf");
  CF url = url_of(path);
  // Both orders of release run over the same path, so the second round starts with the first
  // round's file in place.
  for (bool context_first : {true, false}) {
    CGDataConsumerRef consumer = CGDataConsumerCreateWithURL(url.as<CFURLRef>());
    CGContextRef c = CGPDFContextCreate(consumer, &kMedia, nullptr);
    ASSERT_NE(c, nullptr);
    red_page(c);
    red_page(c);
    // Whatever lies at the path goes first, so the file_exists checks below cannot be answered by
    // an earlier file. The result is ignored because there may be nothing to remove.
    unlink(path.c_str());
    if (context_first) {
      CGContextRelease(c);
      EXPECT_FALSE(file_exists(path));
      CGDataConsumerRelease(consumer);
    } else {
      CGDataConsumerRelease(consumer);
      EXPECT_FALSE(file_exists(path));
      CGContextRelease(c);
    }
    std::optional<ReadBack> read = read_back(file_contents(path));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->media_boxes.size(), 2u);
  }
}

TEST(PDFFile, ARefusedDocumentTouchesNoFile) {
  TemporaryFolder dir;
  std::string path = dir.file("kept.pdf");
  write_file(path, "kept");
  CF url = url_of(path);
  CF owner = string("owner");
  // A length of 64 makes creation fail, and it must fail before the path is opened for writing, or
  // "kept" would be lost.
  CF length = number(64);
  CF info = dictionary({{kCGPDFContextOwnerPassword, owner.get()},
                        {kCGPDFContextEncryptionKeyLength, length.get()}});
  EXPECT_EQ(CGPDFContextCreateWithURL(url.as<CFURLRef>(), &kMedia, info.as<CFDictionaryRef>()),
            nullptr);
  EXPECT_EQ(file_contents(path), "kept");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"kept.pdf"});
}

TEST(PDFFile, APathThatCannotBeCreatedGivesNull) {
  TemporaryFolder dir;
  mkdir(dir.file("folder").c_str(), 0700);
  // The first path fails because its parent folder does not exist, the second because a folder
  // already has that name. Neither attempt may create the parent or leave anything inside the
  // folder.
  for (const std::string& path : {dir.file("missing/out.pdf"), dir.file("folder")}) {
    CF url = url_of(path);
    EXPECT_EQ(CGPDFContextCreateWithURL(url.as<CFURLRef>(), &kMedia, nullptr), nullptr) << path;
  }
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(directory_entries(dir.file("folder")).empty());
}

TEST(PDFFile, ADocumentWithNoPageIsWrittenToo) {
  TemporaryFolder dir;
  std::string path = dir.file("empty.pdf");
  CF url = url_of(path);
  // With no media box and no page, the release alone has to produce a document that can be read.
  CGContextRelease(CGPDFContextCreateWithURL(url.as<CFURLRef>(), nullptr, nullptr));
  std::optional<ReadBack> read = read_back(file_contents(path));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->media_boxes.empty());
}

}  // namespace
