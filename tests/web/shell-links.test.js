import { test } from 'node:test';
import assert from 'node:assert/strict';
import { linkAction } from '../../web/assets/lib/links.js';
import { KNOWN_PAGES, TOOL_PAGES, isKnownPage, pageFileOf } from '../../web/assets/lib/pages.js';

const PAGE = 'plenk://app/calculator.html?site=a#dose';

test('link rules: which links stay and which become plain text', () => {
  const cases = [
    // left alone before any resolving
    [null, 'keep'],
    ['', 'keep'],
    ['#tanks', 'keep'],
    ['mailto:office@example.org', 'keep'],
    ['MAILTO:office@example.org', 'keep'],
    ['tel:+15551234', 'keep'],
    ['blob:plenk://app/1234', 'keep'],
    ['data:text/plain,hi', 'keep'],
    ['JavaScript:void(0)', 'keep'],
    // our own pages
    ['fertilizers.html', 'keep'],
    ['fertilizers.html#label', 'keep'],
    ['./ph.html?u=m', 'keep'],
    ['/soil-labs.html', 'keep'],
    ['guide-mulders-chart.html', 'keep'],
    ['plenk://app/index.html', 'keep'],
    ['/', 'keep'],
    ['plenk://app', 'keep'],
    ['pricing.html', 'neutralise'],
    ['guide-unknown-topic.html', 'neutralise'],
    ['Fertilizers.html', 'neutralise'],
    // files that exist offline by type
    ['img/logo.png', 'keep'],
    ['img/Photo.JPG', 'keep'],
    ['data/extension/offices.json', 'keep'],
    ['docs/label.pdf', 'keep'],
    ['export.csv', 'keep'],
    ['notes.txt', 'keep'],
    ['img/pk/leaf.webp', 'keep'],
    ['img/map.svg', 'keep'],
    // places of the web edition and other sites
    ['/demos', 'neutralise'],
    ['/account/login', 'neutralise'],
    ['https://example.org/', 'neutralise'],
    ['https://example.org/ph.html', 'neutralise'],
    ['//example.org/ph.html', 'neutralise'],
    ['http://app/ph.html', 'neutralise'],
    ['plenk://other/ph.html', 'neutralise'],
    ['/audio/roar.mp3', 'neutralise'],
  ];
  for (const [href, want] of cases) {
    assert.equal(linkAction(href, PAGE), want, `href ${JSON.stringify(href)}`);
  }
});

test('link rules: an href that cannot be resolved is neutralised', () => {
  assert.equal(linkAction('http://[bad', PAGE), 'neutralise');
  assert.equal(linkAction('ph.html', 'not a url'), 'neutralise');
});

test('link rules work the same on the loopback server used for browsers', () => {
  const page = 'http://127.0.0.1:4310/index.html';
  assert.equal(linkAction('dlimap.html', page), 'keep');
  assert.equal(linkAction('http://127.0.0.1:4311/dlimap.html', page), 'neutralise');
  assert.equal(linkAction('https://127.0.0.1:4310/dlimap.html', page), 'neutralise');
});

test('known pages: 59 names, each a page; every tool card leads to one of them', () => {
  assert.equal(KNOWN_PAGES.length, 59);
  assert.equal(new Set(KNOWN_PAGES).size, 59);
  for (const [id, page] of Object.entries(TOOL_PAGES)) assert.ok(isKnownPage(page), `${id} → ${page}`);
  assert.equal(isKnownPage('settings.html'), true);
  assert.equal(isKnownPage('settings'), false);
});

test('page file of an address path', () => {
  const cases = [['/', 'index.html'], ['', 'index.html'], ['/settings', 'settings.html'],
    ['/ph.html', 'ph.html'], ['/vendor/pdfjs/', 'index.html'], ['/img/logo.png', 'logo.png']];
  for (const [path, want] of cases) assert.equal(pageFileOf(path), want, path);
});
