// The bytes the server makes up for /generated/N.bin (byte i is
// (i * 31 + (i >> 8)) & 0xff) and their 32-bit FNV-1a digest as the fixture
// plug-in reports it: eight lower-case hexadecimal digits.
function generatedDigest(size) {
  var h = 0x811c9dc5;
  for (var i = 0; i < size; ++i) {
    h = Math.imul(h ^ ((i * 31 + Math.floor(i / 256)) & 0xff), 16777619) >>> 0;
  }
  return ("0000000" + h.toString(16)).slice(-8);
}
