/*
 * Composes in memory the records that make up one table, and sample images to put into it.
 * tableRecords emits the name, the definition, the optional statistics and collation records, and
 * then each image followed by its key entries. lastNumberOf works out the highest number from the
 * same images and options, so the two calls must be given the same arguments to agree.
 */
#include "tests/support/tps_tables.h"

#include <algorithm>
#include <iterator>

#include "tps/format.h"
#include "tps/keys.h"
#include "tps/table_records.h"

namespace vorka::tps::testing {

std::vector<Record> tableRecords(const Declaration& declaration, const std::vector<Bytes>& images,
                                 const TableOptions& options) {
  std::vector<Record> records;
  records.push_back(tableNameRecord(options.name, options.table));
  if (options.definition) {
    // Cuts the given stream into blocks numbered from 0, the last one possibly shorter. A stream
    // that is present but empty yields no definition record at all, which a checker test relies
    // on.
    for (std::size_t start = 0, b = 0; start < options.definition->size();
         start += kDefinitionBlockSize, ++b) {
      std::size_t n = std::min(kDefinitionBlockSize, options.definition->size() - start);
      records.push_back(makeRecord(definitionKey(options.table, static_cast<std::uint16_t>(b)),
                                   ByteSpan(*options.definition).subspan(start, n)));
    }
  } else {
    for (Record& r : definitionRecords(options.table, declaration)) records.push_back(std::move(r));
  }
  Collation collation = systemCollation(options.oem);
  if (options.statistics) {
    records.push_back(
        statisticsRecord(options.table, kStatisticsOfData, {static_cast<std::uint32_t>(images.size()), 0}));
    for (std::size_t k = 0; k < declaration.keys.size(); ++k) {
      records.push_back(statisticsRecord(options.table, static_cast<std::uint8_t>(k),
                                         {static_cast<std::uint32_t>(images.size()), 0}));
    }
  }
  if (options.collation) records.push_back(collationRecord(options.table, collation));
  std::uint32_t number = options.firstRecord;
  for (const Bytes& image : images) {
    records.push_back(makeRecord(dataKey(options.table, number), image));
    for (std::size_t k = 0; k < declaration.keys.size(); ++k) {
      std::optional<Record> entry;
      // A key gets an entry for this image only if the call returns 0 and fills `entry`; otherwise
      // that key is passed over.
      if (buildKeyEntry(options.table, declaration, k, collation, image, number, &entry) == 0 && entry) {
        records.push_back(std::move(*entry));
      }
    }
    ++number;
  }
  return records;
}

std::uint32_t lastNumberOf(const std::vector<Bytes>& images, const TableOptions& options) {
  // Four images numbered from 2 end at 2 + 4 - 1 = 5. Without images the table number is returned
  // instead.
  return images.empty() ? options.table : options.firstRecord + static_cast<std::uint32_t>(images.size()) - 1;
}

void addField(Declaration& declaration, FieldType type, std::uint32_t offset, std::string name,
              std::uint32_t size, std::uint32_t elements) {
  Field f;
  f.type = type;
  f.offset = offset;
  f.name = std::move(name);
  f.size = size;
  f.elementCount = elements;
  f.index = static_cast<std::uint32_t>(declaration.fields.size());
  // `elements` is a divisor here, so it must not be 0 for a text type.
  if (isTextType(type)) f.elementLength = size / elements;
  declaration.fields.push_back(std::move(f));
}

Bytes textImage(std::size_t length, const std::string& text) {
  Bytes image(length, ' ');
  // Text longer than the image is cut to its length, so the copy cannot run past the end.
  std::copy_n(text.begin(), std::min(text.size(), length), image.begin());
  return image;
}

std::vector<Bytes> variedMessageImages(int count) {
  std::vector<Bytes> images;
  images.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    std::string text = "Message number " + std::to_string(i) + ": ";
    // Zero to six repeats of an 18-character phrase vary the length, and the longest text still
    // ends well before byte 255, where the script name starts.
    for (int k = 0; k < i % 7; ++k) text += "frag the red team ";
    Bytes image = textImage(286, text);
    const std::string script = "MSG" + std::to_string(i % 1000) + ".CFG";
    std::copy(script.begin(), script.end(), image.begin() + 255);
    // Fills bytes 267 to 272, the one-byte fields SCROLLDIRECTION to MESSAGECHAR; the first cycles
    // through 1 to 5.
    const std::uint8_t numbers[] = {static_cast<std::uint8_t>(1 + i % 5), 3, 20, 1, 0, 11};
    std::copy(std::begin(numbers), std::end(numbers), image.begin() + 267);
    const std::string font = "DEFFONT.FNT";
    std::copy(font.begin(), font.end(), image.begin() + 273);
    image[285] = 1;
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace vorka::tps::testing
