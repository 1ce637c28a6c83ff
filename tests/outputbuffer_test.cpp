// The output file's own buffer: bytes handed over one at a time reach the
// file layer in whole buffers, in order with direct writes, and a failing
// write ends the file there.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/outputfile.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

using testkit::failpoint;
using testkit::memoryfilesystem;

std::vector<unsigned char> pattern(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
  return bytes;
}

TEST(OutputBuffer, BytesGoOutInWholeBuffersAndInOrderWithDirectWrites) {
  memoryfilesystem files;
  outputfile f;
  f.open(files, "OUT");
  const std::vector<unsigned char> first = pattern(2 * OUTPUTBUFFER + 5);
  for (const unsigned char b : first) f.putbyte(b);
  EXPECT_EQ(files.writecount("OUT"), 2);
  EXPECT_EQ(first.size() - files.writtenbytes("OUT"), 5u) << "five bytes wait in the buffer";
  const unsigned char direct[2] = {0xAB, 0xCD};
  f.write(direct, 2);  // the five buffered bytes go first
  EXPECT_EQ(files.writecount("OUT"), 4);
  EXPECT_EQ(files.writtenbytes("OUT"), first.size() + 2) << "nothing waits in the buffer";
  for (const unsigned char b : {1, 2, 3}) f.putbyte(b);
  f.close();
  EXPECT_EQ(files.writecount("OUT"), 5);
  std::vector<unsigned char> expected = first;
  expected.insert(expected.end(), {0xAB, 0xCD, 1, 2, 3});
  EXPECT_EQ(files.contents("OUT"), expected);
}

TEST(OutputBuffer, SeveralBytesAtOnceAreThoseBytesOneByOne) {
  // Runs of 0 to 8 bytes, across the ends of the buffer.
  memoryfilesystem files;
  outputfile many, single;
  many.open(files, "MANY");
  single.open(files, "SINGLE");
  std::uint64_t word = 0x0123456789ABCDEFull;
  for (unsigned i = 0; i < 3 * OUTPUTBUFFER / 4; ++i) {
    const unsigned n = i % 9;
    many.putbytes(word, n);
    for (unsigned k = 0; k < n; ++k) single.putbyte(static_cast<unsigned char>(word >> (56 - 8 * k)));
    word = word * 0x9E3779B97F4A7C15ull + i;
  }
  many.close();
  single.close();
  EXPECT_EQ(files.contents("MANY"), files.contents("SINGLE"));
  EXPECT_GT(files.contents("MANY").size(), 2 * OUTPUTBUFFER);
}

TEST(OutputBuffer, AFailingWriteIsReportedAndNothingFollowsIt) {
  for (const long failing : {0L, 1L}) {
    memoryfilesystem files(failpoint{"OUT", failpoint::call::write, failing});
    outputfile f;
    f.open(files, "OUT");
    std::size_t handed = 0;
    try {
      for (; handed < 3 * OUTPUTBUFFER; ++handed) f.putbyte(static_cast<unsigned char>(handed));
      f.close();
      ADD_FAILURE() << "no error for write " << failing;
    } catch (const outputerror& e) {
      EXPECT_EQ(std::string(e.what()), std::string("OUT: ") + std::strerror(EIO));
      EXPECT_EQ(e.file, "OUT");
    }
    // The write of buffer n fails as byte n + 1 of it arrives.
    EXPECT_EQ(handed, (failing + 1) * OUTPUTBUFFER) << failing;
    EXPECT_EQ(files.writecount("OUT"), failing + 1);
  }
}

TEST(OutputBuffer, CloseWritesWhatIsLeftAndReportsItsFailure) {
  memoryfilesystem files(failpoint{"OUT", failpoint::call::write, 0});
  outputfile f;
  f.open(files, "OUT");
  f.putbyte(42);
  EXPECT_EQ(files.writecount("OUT"), 0);
  EXPECT_THROW(f.close(), outputerror);
  EXPECT_EQ(files.writecount("OUT"), 1);
}

}  // namespace
}  // namespace zoomqt
