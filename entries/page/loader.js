// Starts the program. #program holds, deflated (zlib) and in base64, the page's script (the first
// data-script bytes) followed by the WebAssembly module. Several displays on one page each do
// this for themselves: Chromium already takes the compiled code of an identical module from its
// cache for every frame after the first, and looking into the other frames for a module compiled
// there measured slower (it makes the browser set up their scripting early).
(function() {
  var element = document.getElementById('program');

  // The contents of #program, inflated.
  function Contents() {
    var bytes;
    if (Uint8Array.fromBase64) {
      bytes = Uint8Array.fromBase64(element.textContent);
    } else {
      var text = atob(element.textContent);
      bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    }
    if (typeof DecompressionStream != 'function') return Promise.resolve(bytes).then(Inflate);
    return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate')))
        .arrayBuffer()
        .then(function(buffer) { return new Uint8Array(buffer); });
  }

  function Failed(error) {
    document.getElementById('note').textContent =
        'This browser cannot run the program (' + error + ').';
  }

  // A zlib stream inflated, for browsers without DecompressionStream (Safari before 16.4,
  // Firefox before 113, Chromium before 80): stored, fixed and dynamic Huffman blocks, the
  // checksum unread.
  function Inflate(data) {
    var out = new Uint8Array(data.length * 4), size = 0, at = 16;  // after the header
    function Bits(count) {
      var value = 0;
      for (var i = 0; i < count; ++i, ++at) value |= (data[at >> 3] >> (at & 7) & 1) << i;
      return value;
    }
    function Put(byte) {
      if (size === out.length) {
        var larger = new Uint8Array(size * 2);
        larger.set(out);
        out = larger;
      }
      out[size++] = byte;
    }
    // A code from its lengths: how many codes of each length, and the symbols in code order.
    function Code(lengths) {
      var counts = [], offsets = [0, 0], symbols = [];
      for (var length = 0; length < 16; ++length) counts[length] = 0;
      lengths.forEach(function(length) { ++counts[length]; });
      for (var k = 1; k < 15; ++k) offsets[k + 1] = offsets[k] + counts[k];
      lengths.forEach(function(length, symbol) {
        if (length) symbols[offsets[length]++] = symbol;
      });
      counts[0] = 0;
      return [counts, symbols];
    }
    function Symbol(code) {
      for (var length = 1, value = 0, first = 0, index = 0; length < 16; ++length) {
        value |= Bits(1);
        var count = code[0][length];
        if (value - first < count) return code[1][index + value - first];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
      }
      throw new Error('bad code');
    }
    // Base and extra bits of the length (0..28) and distance (29..58) symbols.
    var base = [], extra = [];
    for (var s = 0, b = 3; s < 29; ++s) {
      extra[s] = s < 8 || s == 28 ? 0 : (s >> 2) - 1;
      base[s] = s == 28 ? 258 : b;
      b += 1 << extra[s];
    }
    for (var d = 0, e = 1; d < 30; ++d) {
      extra[29 + d] = d < 4 ? 0 : (d >> 1) - 1;
      base[29 + d] = e;
      e += 1 << extra[29 + d];
    }
    for (var last = 0; !last;) {
      last = Bits(1);
      var type = Bits(2), lengths = [], literals, distances;
      if (type === 0) {
        at = (at + 7) & ~7;
        var stored = Bits(16);
        at += 16;
        while (stored--) Put(Bits(8));
        continue;
      }
      if (type === 1) {
        for (var f = 0; f < 288; ++f) lengths[f] = f < 144 ? 8 : f < 256 ? 9 : f < 280 ? 7 : 8;
        literals = Code(lengths);
        distances = Code([5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                          5, 5, 5, 5, 5, 5]);
      } else {
        var literalCount = Bits(5) + 257, distanceCount = Bits(5) + 1, lengthCount = Bits(4) + 4;
        var order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15], first = [];
        for (var o = 0; o < 19; ++o) first[order[o]] = o < lengthCount ? Bits(3) : 0;
        var lengthCode = Code(first);
        while (lengths.length < literalCount + distanceCount) {
          var symbol = Symbol(lengthCode);
          if (symbol < 16) {
            lengths.push(symbol);
          } else {
            var repeat = symbol == 16 ? 3 + Bits(2) : symbol == 17 ? 3 + Bits(3) : 11 + Bits(7);
            var value = symbol == 16 ? lengths[lengths.length - 1] : 0;
            while (repeat--) lengths.push(value);
          }
        }
        literals = Code(lengths.slice(0, literalCount));
        distances = Code(lengths.slice(literalCount));
      }
      for (var next; (next = Symbol(literals)) != 256;) {
        if (next < 256) {
          Put(next);
        } else {
          var length = base[next - 257] + Bits(extra[next - 257]);
          var distance = Symbol(distances) + 29;
          var from = size - base[distance] - Bits(extra[distance]);
          while (length--) Put(out[from++]);
        }
      }
    }
    return out.subarray(0, size);
  }

  // The module compiles while the script starts; the script asks for it (instantiateWasm).
  Contents().then(function(contents) {
    var scriptBytes = +element.dataset.script;
    var module = WebAssembly.compile(contents.subarray(scriptBytes));
    element.remove();
    new Function('Module', new TextDecoder().decode(contents.subarray(0, scriptBytes)))({
      instantiateWasm: function(imports, done) {
        module.then(function(compiled) { return WebAssembly.instantiate(compiled, imports); })
            .then(function(instance) { done(instance); }, Failed);
        return {};
      },
    });
  }).catch(Failed);
})();
