// Postman's Buffer: byte objects with the sandbox's encodings, indexes and static methods.
// The expected lines are Node's where the sandbox's buffer package agrees with it; the rows
// marked "package" are where that package answers otherwise (its error texts, copies from
// subarray, numbers only as bytes, no encoding check in fill and alloc).
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

// One row of either table: the first test prints the expression's value, the second the error it
// throws, and both compare the last line the script printed with the row's text.
struct BufferCase {
  // Pasted into a script as source text, so it must be one expression without a closing semicolon:
  // the first test puts it between the parentheses of console.log. A row that needs statements
  // wraps them in an arrow function and calls it at once.
  const char *code;
  // The exact text of the printed line. A row that checks several values joins them with ' ' into
  // one string, so that one line holds them all.
  const char *line;
};

// Each case is one expression; the line is what console.log prints for it.
constexpr BufferCase buffer_cases[] = {
    {"Buffer.from('aGk=', 'base64').toString('hex')", "6869"},
    {"Buffer.from('aG k', 'base64').toString()", "hi"},
    {"Buffer.from('hi').toString('base64') + ' ' + Buffer.from('hi').toString('base64url')",
     "aGk= aGk"},
    {"Buffer.from('zz61', 'hex').length + ' ' + Buffer.from('616', 'hex').toString('hex')", "0 61"},
    {"Buffer.from('61zz62', 'hex').toString('hex')", "61"},
    {"Buffer.from('é', 'latin1').toString('hex')", "e9"},
    {"Buffer.from('e9', 'hex').toString('latin1') + Buffer.from('e9', 'hex').toString('ascii')",
     "éi"},
    {"Buffer.from('hi', 'UTF-8').toString('UCS-2').length", "1"},
    {"Buffer.from('hé', 'utf16le').toString('hex')", "6800e900"},
    {"Buffer.from([0xff]).toString() === '\\ufffd'", "true"},
    // As node: one U+FFFD for the cut-off E2 82, one for each byte of E0 80 80.
    {"Buffer.from([0xe2, 0x82, 0x41]).toString() === '\\ufffdA'", "true"},
    {"Buffer.from([0xe0, 0x80, 0x80]).toString() === '\\ufffd\\ufffd\\ufffd'", "true"},
    {"Buffer.from([0x61, 0, 0x62]).toString('utf16le')", "a"},
    {"Buffer.from('hello').toString('utf8', 1, 3)", "el"},
    {"Buffer.from('hi').toString('')", "hi"},
    // package: strings in an array are no numbers.
    {"Buffer.from([256, -1, 1.9, '7']).toString('hex')", "00ff0100"},
    {"Buffer.from(JSON.parse(JSON.stringify(Buffer.from('ab')))).equals(Buffer.from('ab'))",
     "true"},
    {"JSON.stringify(Buffer.from([1, 2]))", "{\"type\":\"Buffer\",\"data\":[1,2]}"},
    {"(() => { const b = Buffer.from('abc'); b[0] = 300; b[3] = 1; return b.toString('hex') + "
     "' ' + b.length + ' ' + b['01'] + ' ' + b[1]; })()",
     "2c6263 3 undefined 98"},
    {"(() => { const b = Buffer.from('ab'); const c = b; c[0] = 65; return b.toString(); })()",
     "Ab"},
    {"Buffer.from('abcd').slice(-2).toString() + Buffer.from('abcd').slice(3, 1).length", "cd0"},
    // package: subarray copies as slice does.
    {"(() => { const b = Buffer.from('abcd'); const s = b.subarray(0, 2); s[0] = 65; return "
     "b.toString() + ' ' + s.toString(); })()",
     "abcd Ab"},
    {"Buffer.from('abc').fill('x').toString() + Buffer.alloc(3, 'ab').toString('hex')",
     "xxx616261"},
    {"Buffer.alloc(2.7).toString('hex')", "0000"},
    // package: a nonsense encoding in alloc and fill means utf8.
    {"Buffer.alloc(4, 'ab', 'nonsense').toString()", "abab"},
    {"Buffer.concat([Buffer.from('a'), Buffer.from('b')], 1).toString()", "a"},
    {"Buffer.concat([Buffer.from('a')], 10).toString('hex')", "61000000000000000000"},
    {"Buffer.compare(Buffer.from('a'), Buffer.from('ab'))", "-1"},
    {"Buffer.poolSize + ' ' + require('buffer').SlowBuffer.poolSize", "8192 undefined"},
    {"Buffer(3).toString('hex') + ' ' + new Buffer(2).length", "000000 2"},
    {"Buffer.isBuffer(Buffer.from('a')) + ' ' + Buffer.isBuffer('a')", "true false"},
    {"Buffer.isEncoding('UCS-2') + ' ' + Buffer.isEncoding('x')", "true false"},
    {"Buffer.byteLength('héllo') + ' ' + Buffer.byteLength('aGk=', 'base64')", "6 2"},
    {"typeof Buffer.from('a') + ' ' + (Buffer.from('a') instanceof Buffer)", "object true"},
    {"'id=' + Buffer.from('ab')", "id=ab"},
    {"require('buffer').Buffer.from('aGk=', 'base64').toString()", "hi"},
    {"(() => { const out = []; for (const x of Buffer.from('xyz')) out.push(x); return "
     "out.join(','); })()",
     "120,121,122"},
    {"Object.keys(Buffer.from('ab')).join(',')", "0,1"},
    // package: readUInt8 reads a negative offset as 0.
    {"Buffer.from('ab').readUInt8(-5)", "97"},
};

// The errors a script sees (the sandbox's buffer package's texts).
constexpr BufferCase buffer_error_cases[] = {
    {"Buffer.from('hi', 'utf 8')", "TypeError: Unknown encoding: utf 8"},
    {"[Buffer.from('hi')][0].toString('nope')", "TypeError: Unknown encoding: nope"},
    {"Buffer.from('hi').toString('nope')", "TypeError: Unknown encoding: nope"},
    {"Buffer.byteLength('hi', null)", "TypeError: Unknown encoding: null"},
    {"Buffer.alloc(-1)", "RangeError: The value of \"size\" is out of range. It must be >= 0 && <= "
                         "9007199254740991. Received -1"},
    {"Buffer.alloc('3')",
     "TypeError: The \"size\" argument must be of type number. Received string"},
    {"Buffer.concat([Buffer.from('a'), 'b'])",
     "TypeError: The \"list[0]\" argument must be an instance of Buffer or Uint8Array."},
    {"Buffer.concat('a')", "TypeError: The \"list\" argument must be an instance of Array."},
    {"Buffer.compare(Buffer.from('a'), 'a')",
     "TypeError: The \"buf1\" argument must be an instance of Buffer or Uint8Array."},
    {"Buffer.alloc(0).readUInt8()",
     "RangeError: The value of \"offset\" is out of range. It must be >= 0 and <= 0. Received 0"},
    {"Buffer.from('ab').equals('ab')",
     "TypeError: The \"otherBuffer\" argument must be an instance of Buffer or Uint8Array."},
    {"Buffer.from(5)",
     "TypeError: The first argument must be of type string or an instance of Buffer, "
     "ArrayBuffer, or Array or an Array-like Object."},
    {"Buffer.byteLength(5)",
     "TypeError: The \"string\" argument must be of type string or an instance of Buffer or "
     "ArrayBuffer."},
};

// The texts follow from the bytes. 'abc' is 61 62 63; storing 300 at index 0 keeps 300 - 256 = 44,
// hex 2c, and the write at index 3 is dropped, so the row reads 2c6263 with length 3. In [256, -1,
// 1.9, '7'] the entries become 00, ff, 01 and 00. 'héllo' counts 6 because é takes two bytes in
// UTF-8, and slice(-2) of four bytes starts at index 2, giving 'cd'.
TEST(PostmanBuffer, BytesEncodingsAndStaticsAsTheSandboxGivesThem) {
  // The checks are EXPECT, not ASSERT, so a failing row does not hide the rows after it; the row's
  // code in the message tells which one failed.
  for (const BufferCase &c : buffer_cases) {
    // Each row is a script run of its own, with no variable store and no response handed in, so no
    // row can lean on a name or a buffer that another one made.
    const ScriptRun run = run_script(std::string("console.log(") + c.code + ");", ScriptKind::tests,
                                     nullptr, {}, ScriptSyntax::postman);
    // Checked apart from the line: a script that throws prints nothing, and the comparison below
    // would then show only a missing line and not the reason.
    EXPECT_EQ(first_error(run), "") << c.code;
    EXPECT_EQ(run.result.console_lines.empty() ? "<none>" : run.result.console_lines.back(), c.line)
        << c.code;
  }
}

// String(e) puts the error's name before its message, so a row pins both: a RangeError with the
// right message still fails a row that expects a TypeError.
TEST(PostmanBuffer, WrongArgumentsFailWithThePackagesErrors) {
  for (const BufferCase &c : buffer_error_cases) {
    // The expression runs as a statement before the 'no error' line. Buffer.alloc(-1) throws, so
    // that line is skipped and the catch prints the RangeError; if the call were accepted, 'no
    // error' would be the last line and the row would fail.
    const ScriptRun run = run_script(std::string("try { ") + c.code +
                                         "; console.log('no error'); } catch (e) { "
                                         "console.log(String(e)); }",
                                     ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
    // The script catches the expected error itself, so an error that still arrives here is another
    // one, such as a row whose code does not parse.
    EXPECT_EQ(first_error(run), "") << c.code;
    // The same guard for an empty console as in the test above; here the last line comes either
    // from the catch or from the 'no error' call.
    EXPECT_EQ(run.result.console_lines.empty() ? "<none>" : run.result.console_lines.back(), c.line)
        << c.code;
  }
}

} // namespace
