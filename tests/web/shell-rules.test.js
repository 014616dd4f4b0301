import { test } from 'node:test';
import assert from 'node:assert/strict';
import { escapeHtml } from '../../web/assets/lib/html.js';
import { reminderCheckDue } from '../../web/assets/lib/reminder-schedule.js';

test('escaping covers the five markup characters and nothing else', () => {
  const cases = [
    ['Tom & Jerry\'s <b>"mix"</b>', 'Tom &amp; Jerry&#39;s &lt;b&gt;&quot;mix&quot;&lt;/b&gt;'],
    ['&amp;', '&amp;amp;'],
    ['10–20 ppm · µS/cm', '10–20 ppm · µS/cm'],
    [null, ''],
    [undefined, ''],
    [0, '0'],
    [`<img src=x onerror="alert(1)">`, '&lt;img src=x onerror=&quot;alert(1)&quot;&gt;'],
  ];
  for (const [input, want] of cases) assert.equal(escapeHtml(input), want, String(input));
});

function storage(entries) {
  return { getItem: (k) => (k in entries ? entries[k] : null) };
}

test('the reminder check is due only when switched on and an hour has passed', () => {
  const hour = 3_600_000;
  const now = 10 * hour;
  const cases = [
    ['nothing stored', {}, false],
    ['switched off', { 'plenk:notify': '{"on":false}' }, false],
    ['on given as text', { 'plenk:notify': '{"on":"true"}' }, false],
    ['unreadable settings', { 'plenk:notify': '{on:true' }, false],
    ['on, never checked', { 'plenk:notify': '{"on":true}' }, true],
    ['on, checked 59 min ago', { 'plenk:notify': '{"on":true}', 'plenk:notify:checked': String(now - hour + 60_000) }, false],
    ['on, checked exactly an hour ago', { 'plenk:notify': '{"on":true}', 'plenk:notify:checked': String(now - hour) }, true],
    ['on, checked yesterday', { 'plenk:notify': '{"on":true}', 'plenk:notify:checked': String(now - 24 * hour) }, true],
    ['on, unreadable check time', { 'plenk:notify': '{"on":true}', 'plenk:notify:checked': 'soon' }, true],
  ];
  for (const [name, entries, want] of cases) assert.equal(reminderCheckDue(storage(entries), now), want, name);
  const broken = { getItem() { throw new Error('denied'); } };
  assert.equal(reminderCheckDue(broken, now), false);
});
