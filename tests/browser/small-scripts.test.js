// The small page scripts (tips, polls, reveal, the brand's surprise), loaded into the home page
// the way tool pages load them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { usePages } from './harness.js';

const pages = usePages();

async function addScript(page, src) {
  await page.evaluate((s) => new Promise((resolve, reject) => {
    const el = document.createElement('script');
    el.src = s;
    el.onload = resolve;
    el.onerror = reject;
    document.head.appendChild(el);
  }), src);
}

const TIPS = '<details class="corvane-tip" data-tip="t1" open><summary>Tip one</summary><p>One</p></details>' +
  '<details class="corvane-tip" data-tip="t2" open><summary>Tip two</summary><p>Two</p></details>';

test('tips: remembered folds are restored, and the user\'s folds and opens are remembered', async () => {
  const { page, errors } = await pages.open('index.html', { storage: { 'corvane-tips-closed': '{"t2":1}' } });
  await page.evaluate((html) => document.querySelector('main').insertAdjacentHTML('afterbegin', html), TIPS);
  await addScript(page, 'assets/corvanetips.js');
  const open = () => page.$$eval('.corvane-tip', (els) => els.map((e) => e.open));
  assert.deepEqual(await open(), [true, false]);

  await page.locator('[data-tip="t1"] > summary').click();
  await page.locator('[data-tip="t2"] > summary').press('Enter');
  await page.waitForTimeout(50);
  assert.deepEqual(await open(), [false, true]);
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('corvane-tips-closed'))), { t1: 1 });

  // Tips added later are folded on request.
  await page.evaluate(() => {
    const box = document.createElement('div');
    box.innerHTML = '<details class="corvane-tip" data-tip="t1" open><summary>Again</summary></details>';
    document.querySelector('main').appendChild(box);
    window.restoreCorvaneTips(box);
  });
  assert.equal(await page.locator('main > div > [data-tip="t1"]').evaluate((e) => e.open), false);
  assert.deepEqual(errors, []);
});

test('tips: the hide flag hides every tip and is re-applied on request', async () => {
  const { page, errors } = await pages.open('index.html', { storage: { 'corvane-hide-tips': '1', 'corvane-tips-closed': 'oops' } });
  await page.evaluate((html) => document.querySelector('main').insertAdjacentHTML('afterbegin', html), TIPS);
  await addScript(page, 'assets/corvanetips.js');
  assert.equal(await page.locator('.corvane-tip').first().isVisible(), false);
  await page.evaluate(() => { localStorage.removeItem('corvane-hide-tips'); window.applyCorvaneTipVisibility(); });
  assert.equal(await page.locator('.corvane-tip').first().isVisible(), true);
  assert.deepEqual(errors, []);
});

test('polls keep the answer and the closed state on this device', async () => {
  const { page, errors } = await pages.open('index.html', { storage: { 'corvane-poll:p2': '{"closed":true}' } });
  await page.evaluate(() => document.querySelector('main').insertAdjacentHTML('afterbegin',
    '<div class="poll-box" data-poll="p1"><p>Useful?</p><div class="poll-options">' +
    '<button type="button" data-answer="yes">Yes</button><button type="button" data-answer="no">No</button></div>' +
    '<p class="poll-thanks">Thanks</p></div>' +
    '<div class="poll-box" data-poll="p2"><p>Other?</p><button type="button" data-poll-close>Close</button></div>'));
  await addScript(page, 'assets/poll.js');
  assert.equal(await page.locator('[data-poll="p2"]').isVisible(), false);
  await page.locator('[data-answer="no"]').click();
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('corvane-poll:p1'))), { answer: 'no' });
  assert.equal(await page.locator('[data-poll="p1"] .poll-thanks').isVisible(), true);
  assert.equal(await page.locator('[data-answer="no"]').getAttribute('aria-pressed'), 'true');
  assert.deepEqual(errors, []);
});

test('reveal-now shows a page that has no tool script', async () => {
  const { page, errors } = await pages.open('index.html');
  await page.evaluate(() => { delete window.corvaneReveal; document.documentElement.classList.add('booting'); });
  await addScript(page, 'assets/reveal-now.js');
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('booting')), false);
  assert.deepEqual(errors, []);
});

test('the brand mark shakes instead of navigating; the key sequence sends the herd for a while', async () => {
  const { page } = await pages.open('index.html');
  await page.evaluate(() => { window.__stayed = true; });
  await page.locator('.nav .brand-mark').click();
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.__stayed), true, 'the page was not reloaded');
  assert.match(await page.locator('.nav .brand-mark').getAttribute('class'), /roar-shake/);

  for (const key of ['ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'ArrowLeft', 'ArrowRight', 'b', 'a']) {
    await page.keyboard.press(key);
  }
  assert.equal(await page.locator('.roar-stage .roar-runner').count(), 600);
  assert.equal(await page.locator('.roar-banner').isVisible(), true);
  await page.waitForFunction(() => !document.querySelector('.roar-stage'), null, { timeout: 9000 });
});
