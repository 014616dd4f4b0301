// Static checks of the served pages that the content security policy and the shell rely on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { TOOL_PAGES } from '../../web/assets/lib/pages.js';

const WEB = fileURLToPath(new URL('../../web/', import.meta.url));
const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const pages = readdirSync(WEB).filter((f) => f.endsWith('.html'));
const read = (f) => readFileSync(WEB + f, 'utf8');

test('pages carry no inline script except structured data, and no inline event handlers', () => {
  for (const file of pages) {
    const html = read(file);
    for (const m of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
      const attrs = m[1];
      if (/\bsrc\s*=/.test(attrs)) continue;
      assert.match(attrs, /type\s*=\s*["']application\/ld\+json["']/, `${file}: inline script`);
      assert.doesNotThrow(() => JSON.parse(m[2]), `${file}: structured data is not JSON`);
    }
    const handler = html.match(/<[a-z][^>]*\son[a-z]+\s*=/i);
    assert.equal(handler, null, `${file}: inline event handler ${handler?.[0]}`);
    assert.doesNotMatch(html, /href\s*=\s*["']javascript:/i, `${file}: javascript: link`);
  }
});

test('pages load the shell first, then the theme script', () => {
  for (const file of pages) {
    const srcs = [...read(file).matchAll(/<script\b[^>]*\bsrc\s*=\s*["']([^"']+)["']/gi)].map((m) => m[1]);
    assert.equal(srcs[0], 'assets/plenk-shell.js', `${file}: first script`);
    assert.equal(srcs[1], 'assets/theme.js', `${file}: second script`);
  }
});

test('pages link the Inter faces before the one style sheet', () => {
  for (const file of pages) {
    const sheets = [...read(file).matchAll(/<link\b[^>]*\brel\s*=\s*["']stylesheet["'][^>]*\bhref\s*=\s*["']([^"']+)["']/gi)]
      .map((m) => m[1]);
    assert.deepEqual(sheets, ['css/fonts.css', 'css/style.css'], file);
  }
});

test('the home page has one card per tool id, linking its page', () => {
  const html = read('index.html');
  const cards = [...html.matchAll(/<a class="tool-card[^"]*" data-tool="([^"]+)" href="([^"]+)"/g)]
    .map((m) => [m[1], m[2]]);
  assert.deepEqual(Object.fromEntries(cards), TOOL_PAGES);
  assert.equal(cards.length, Object.keys(TOOL_PAGES).length);
});

test('the version on the home page is the build version', () => {
  const html = read('index.html');
  const version = JSON.parse(readFileSync(ROOT + 'package.json', 'utf8')).version;
  const cmake = readFileSync(ROOT + 'CMakeLists.txt', 'utf8').match(/project\([^)]*VERSION\s+([\d.]+)/)[1];
  assert.equal(version, cmake);
  assert.match(html, new RegExp(`<span id="pnVersion"[^>]*> Version ${version.replaceAll('.', '\\.')}\\.</span>`));
  assert.match(html, new RegExp(`"softwareVersion": "${version.replaceAll('.', '\\.')}"`));
});
