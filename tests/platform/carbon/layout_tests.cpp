/*
 * Compares the record sizes and offsets reported by qvr_c_layout with those C++ computes here, and
 * some with fixed numbers, since two sides that agree could still share a wrong packing.
 */
#include <Carbon/Carbon.h>
#include <gtest/gtest.h>

#include <cstddef>

#include "c_layout.h"

namespace {

TEST(LayoutTest, CAndCxxSeeTheSameRecords) {
  CLayout c = qvr_c_layout();
  EXPECT_EQ(c.fsref_size, sizeof(FSRef));
  EXPECT_EQ(c.fsspec_size, sizeof(FSSpec));
  EXPECT_EQ(c.fsspec_name_offset, offsetof(FSSpec, name));
  EXPECT_EQ(c.hfs_name_size, sizeof(HFSUniStr255));
  // Two bytes of volume, four of parent ID and 64 of name; natural alignment would make it 72.
  EXPECT_EQ(c.fsspec_size, 70u) << "packed to two bytes as on the Mac";
  EXPECT_EQ(c.constant_length, 6);
  EXPECT_EQ(c.transition_options_size, sizeof(TransitionWindowOptions));
  EXPECT_EQ(c.transition_options_size, 20u) << "packed to two bytes as on the Mac";
  EXPECT_EQ(c.transition_options_window_offset, 12u);
  EXPECT_EQ(c.tracking_id_size, 8u);
}

}  // namespace
