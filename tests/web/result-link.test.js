import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  encodeState, decodeState, decodeStateValue, resultAddress, offeredLink, STATE_MAX_CHARS,
} from '../../web/assets/lib/result-link.js';

// Standard Base64 of arbitrary text, for building inputs by hand.
const b64url = (text) => Buffer.from(text, 'utf8').toString('base64url');

describe('state parameter round-trips', () => {
  const deep = (n) => (n === 0 ? { leaf: 'é' } : { c: deep(n - 1) });
  const nestedLists = (n) => (n === 0 ? 'bottom' : [nestedLists(n - 1)]);
  const values = [
    ['empty object', {}],
    ['tool state', { beds: [{ id: 'b_1', w: 4, crops: ['tomato', 'basil'] }], u: 'm', on: true, none: null }],
    ['small and large numbers', { a: 1e-7, b: 123456789.125, c: -2.5e300, d: Number.MIN_VALUE, e: Number.MAX_SAFE_INTEGER }],
    ['unicode', { t: 'µS/cm ≥ 1.2 · 温室 · 🌱', rtl: 'שלום', nul: '\u0000', sep: '\u2028' }],
    ['lone surrogate', { s: '\ud800x' }],
    ['keys that need quoting', { 'a"b': 1, '': 2, 'x\\y': 3, __proto__x: 4 }],
    ['deep nesting of objects', deep(150)],
    ['deep nesting of lists', { l: nestedLists(500) }],
    ['list', [1, 'two', [3], { four: 4 }]],
    ['string', 'plain text'],
    ['number', 42],
    ['boolean', false],
    ['null', null],
  ];
  for (const [name, value] of values) {
    test(name, () => {
      const text = encodeState(value);
      assert.match(text, /^[A-Za-z0-9_-]+$/, 'URL-safe, unpadded');
      assert.deepEqual(decodeStateValue(text), value);
      const asObject = decodeState(text);
      if (value !== null && typeof value === 'object' && !Array.isArray(value)) assert.deepEqual(asObject, value);
      else assert.equal(asObject, null, 'only objects are tool state');
    });
  }

  test('-0 comes back as 0, as JSON writes it', () => {
    assert.deepEqual(decodeState(encodeState({ z: -0 })), { z: 0 });
  });

  test('every padding length of the last group decodes', () => {
    for (const text of ['', 'a', 'ab', 'abc']) {
      const enc = encodeState({ text });
      assert.equal(enc.includes('='), false);
      assert.deepEqual(decodeState(enc), { text });
    }
  });

  test('a big state round-trips without the link limit, and a link refuses it', () => {
    const big = { rows: Array.from({ length: 20000 }, (_, i) => ({ i, x: i / 7, t: 'ß' + i })), deep: deep(3000) };
    const text = encodeState(big);
    assert.ok(text.length > 100000);
    assert.deepEqual(decodeStateValue(text, Infinity), big);
    assert.equal(decodeState(text), null, 'over 1,800 characters');
  });
});

describe('state parameter: values that cannot be written', () => {
  const cyclic = {};
  cyclic.self = cyclic;
  for (const [name, value] of [['cycle', cyclic], ['BigInt', { n: 10n }], ['undefined', undefined], ['function', () => 1]]) {
    test(name + ' gives empty text', () => assert.equal(encodeState(value), ''));
  }
});

describe('state parameter: bad text gives null and never throws', () => {
  const good = encodeState({ beds: [1, 2, 3], name: 'North Field' });
  const cases = [
    ['empty', ''],
    ['not a string', 12],
    ['undefined', undefined],
    ['standard Base64 alphabet', Buffer.from('{"a":"???>>>"}').toString('base64')],
    ['padding kept', good + '='],
    ['whitespace inside', good.slice(0, 4) + ' ' + good.slice(4)],
    ['percent-escaped', encodeURIComponent('{"a":1}')],
    ['one character left in the last group', good.slice(0, good.length - (good.length % 4) + 1)],
    ['truncated by one', good.slice(0, -1)],
    ['truncated by a group', good.slice(0, -4)],
    ['truncated to half', good.slice(0, Math.floor(good.length / 2))],
    ['not JSON', b64url('beds=1,2,3')],
    ['trailing garbage after JSON', b64url('{"a":1}x')],
    ['invalid UTF-8', Buffer.from([0x7b, 0x22, 0x61, 0x22, 0x3a, 0x22, 0xc3, 0x28, 0x22, 0x7d]).toString('base64url')],
    ['overlong UTF-8', Buffer.from([0x7b, 0x22, 0x61, 0x22, 0x3a, 0x22, 0xc0, 0xaf, 0x22, 0x7d]).toString('base64url')],
    ['UTF-16 JSON', Buffer.from('{"a":1}', 'utf16le').toString('base64url')],
    ['1,801 characters', 'A'.repeat(STATE_MAX_CHARS + 1)],
  ];
  for (const [name, text] of cases) {
    test(name, () => {
      assert.equal(decodeStateValue(text), null);
      assert.equal(decodeState(text), null);
    });
  }

  test('every single-character change either fails or still decodes to JSON', () => {
    // Flipping characters of valid text must never throw, whatever it produces.
    const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~!*';
    for (let i = 0; i < good.length; i += 1) {
      for (const ch of alphabet) {
        const tampered = good.slice(0, i) + ch + good.slice(i + 1);
        const out = decodeState(tampered);
        assert.ok(out === null || (typeof out === 'object' && !Array.isArray(out)));
      }
    }
  });

  test('every prefix of valid text is rejected', () => {
    for (let n = 0; n < good.length; n += 1) assert.equal(decodeState(good.slice(0, n)), null, `prefix ${n}`);
  });

  test('state up to exactly 1,800 characters is read', () => {
    const pad = 'x'.repeat(1300);
    const text = encodeState({ pad });
    assert.ok(text.length <= STATE_MAX_CHARS);
    assert.deepEqual(decodeState(text), { pad });
    // {"p":"yyy…"} is 8 + n bytes; 1,350 bytes make exactly 1,800 characters.
    const at = { p: 'y'.repeat(1342) };
    assert.equal(encodeState(at).length, STATE_MAX_CHARS);
    assert.deepEqual(decodeState(encodeState(at)), at);
    const over = { p: 'y'.repeat(1343) };
    assert.equal(encodeState(over).length, STATE_MAX_CHARS + 2);
    assert.equal(decodeState(encodeState(over)), null);
  });
});

describe('result address', () => {
  const page = 'plenk://app/ph.html?old=1#results';
  const cases = [
    ['every field empty gives the bare page', [['ph', ''], ['vol', null], ['x', undefined]], 'plenk://app/ph.html'],
    ['pairs in order, empty ones skipped', [['ph', '6.2'], ['note', ''], ['acid', 'phosphoric'], ['u', 'm']],
      'plenk://app/ph.html?ph=6.2&acid=phosphoric&u=m'],
    ['values are escaped', [['name', 'Bed 1 & 2'], ['s', 'ab-_c']], 'plenk://app/ph.html?name=Bed+1+%26+2&s=ab-_c'],
    ['numbers and zero are kept', [['n', 0], ['on', '0']], 'plenk://app/ph.html?n=0&on=0'],
  ];
  for (const [name, pairs, expected] of cases) {
    test(name, () => assert.equal(resultAddress(page, pairs), expected));
  }

  test('a slug replaces the path on the same origin', () => {
    assert.equal(offeredLink('http://127.0.0.1:8080/soiltest.html?ph=6', 'soiltest'), 'http://127.0.0.1:8080/s/soiltest?ph=6');
    assert.equal(offeredLink('http://127.0.0.1:8080/ph.html?ph=6', ''), 'http://127.0.0.1:8080/ph.html?ph=6');
  });
});
