// Page helpers on a live page: the site picker with its dialogs and reloads, the modal dialog,
// autosave's status line, folding, detail modes and the studio drawer. The demo page under
// fixtures/ is a tool page in miniature; it is served beside the program's own files (same
// origin, same scripts) without being part of what ships.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { usePages, waitForShell, waitForReveal } from './harness.js';

const pages = usePages();
const FIXTURES = new URL('./fixtures/', import.meta.url);
const SERVED = {
  '/helpers-demo.html': ['helpers-demo.html', 'text/html; charset=utf-8'],
  '/helpers-demo.js': ['helpers-demo.js', 'text/javascript; charset=utf-8'],
};

const contexts = [];
afterEach(async () => {
  while (contexts.length) await contexts.pop().close().catch(() => {});
});

/** Open the demo page in a fresh context (empty storage unless given). */
async function openDemo(query = '', { storage } = {}) {
  const context = await pages.browser.newContext({ viewport: { width: 1200, height: 860 } });
  contexts.push(context);
  if (storage) {
    await context.addInitScript((entries) => {
      if (sessionStorage.getItem('__seeded')) return;
      sessionStorage.setItem('__seeded', '1');
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    }, storage);
  }
  await context.route((url) => url.pathname in SERVED, (route) => {
    const [file, type] = SERVED[new URL(route.request().url()).pathname];
    return route.fulfill({ status: 200, contentType: type, body: readFileSync(new URL(file, FIXTURES)) });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (msg) => { if (msg.type() === 'error') errors.push(`console: ${msg.text()}`); });
  page.on('pageerror', (err) => errors.push(`page error: ${err.message}`));
  await page.goto(new URL('helpers-demo.html' + query, pages.url).href, { waitUntil: 'load' });
  await ready(page);
  return { page, errors };
}

async function ready(page) {
  await waitForShell(page);
  await waitForReveal(page);
  await page.waitForSelector('.nav-right .pn-site', { state: 'attached' });
}

/** Do something that reloads the page and wait until the page is ready again. */
async function reloading(page, action) {
  await Promise.all([page.waitForEvent('load'), action()]);
  await ready(page);
}

const siteState = (page) => page.evaluate(() => {
  const sw = document.querySelector('.pn-site');
  return {
    first: sw === sw.parentElement.firstElementChild,
    name: sw.querySelector('.pn-switch-name').textContent,
    title: sw.querySelector('.pn-switch-btn').title,
    sites: Array.from(sw.querySelectorAll('[data-site]'), (b) => (b.classList.contains('active') ? '✓ ' : '') + b.textContent),
    deleteDisabled: sw.querySelector('[data-do="delete"]').disabled,
    active: localStorage.getItem('corvane-active-space'),
  };
});

/** Read documents straight from local storage, the way the store keeps them. */
const docs = (page, prefix) => page.evaluate((p) => {
  const out = {};
  for (let i = 0; i < localStorage.length; i += 1) {
    const key = localStorage.key(i);
    if (key.startsWith('plenk:doc:' + p)) out[key.slice('plenk:doc:'.length)] = JSON.parse(localStorage.getItem(key));
  }
  return out;
}, prefix);

async function chooseFromPicker(page, selector) {
  await page.click('.pn-site .pn-switch-btn');
  await page.click(`.pn-site ${selector}`);
}

test('the site picker creates, copies, renames, switches and deletes sites, reloading each time', async () => {
  const { page, errors } = await openDemo();

  let state = await siteState(page);
  assert.deepEqual({ ...state, active: undefined }, {
    first: true, name: 'Default Site', title: 'Switch site / area', sites: ['✓ Default Site'], deleteDisabled: true, active: undefined,
  });
  const defaultId = state.active;
  await page.click('.pn-site .pn-switch-btn');
  assert.equal(await page.textContent('.pn-site .pn-menu-head'), 'Your sites / areas');
  assert.deepEqual(await page.$$eval('.pn-site [data-do]', (els) => els.map((e) => e.textContent)),
    ['+ New site / area', 'Rename current', 'Delete current']);
  await page.click('main'); // a click outside closes the menu
  assert.equal(await page.isHidden('.pn-site .pn-menu'), true);

  // Per-site state of the first site, with a reading that must not be copied.
  await page.evaluate((id) => {
    localStorage.setItem(`plenk:doc:users/plenk/spaces/${id}/tools/ph`, JSON.stringify({ volume: 5, measuredPh: 6.1 }));
    localStorage.setItem(`plenk:doc:users/plenk/spaces/${id}/tools/topoff`, JSON.stringify({ tank: 20, amountLeft: 3 }));
    localStorage.setItem('plenk:doc:users/plenk/journals/crop/entries/e1', JSON.stringify({ room: 'Copy Room', note: 'fed' }));
  }, defaultId);

  // A blank site.
  await chooseFromPicker(page, '[data-do="new"]');
  await page.waitForSelector('.pk-overlay.open');
  const newDialog = await page.evaluate(() => ({
    title: document.querySelector('.pk-dialog-title').textContent,
    width: document.querySelector('.pk-dialog').getBoundingClientRect().width,
    focused: document.activeElement.id,
    placeholder: document.querySelector('#pkSiteName').placeholder,
    maxLength: document.querySelector('#pkSiteName').maxLength,
    choices: Array.from(document.querySelectorAll('#pkSiteFrom option'), (o) => o.textContent),
    group: document.querySelector('#pkSiteFrom optgroup').label,
    note: document.querySelector('#pkSiteNote').textContent,
    buttons: Array.from(document.querySelectorAll('.pk-dialog-foot button'), (b) => b.textContent),
  }));
  assert.deepEqual(newDialog, {
    title: 'New site / area', width: 560, focused: 'pkSiteName',
    placeholder: 'Flower Room 2, Greenhouse A, Backyard, North Field', maxLength: 60,
    choices: ['A blank site / area', 'Default Site'], group: 'A copy of',
    note: "Nothing carried over. You'll set it up from scratch.", buttons: ['Create', 'Cancel'],
  });
  await page.fill('#pkSiteName', '  Greenhouse A  ');
  await reloading(page, () => page.click('.pk-dialog-foot [data-action="0"]'));
  state = await siteState(page);
  assert.equal(state.name, 'Greenhouse A');
  assert.deepEqual(state.sites, ['Default Site', '✓ Greenhouse A']);
  assert.equal(state.deleteDisabled, false);
  const blankId = state.active;
  assert.deepEqual(Object.keys(await docs(page, `users/plenk/spaces/${blankId}/`)), []);

  // A copy of the first site.
  await chooseFromPicker(page, '[data-do="new"]');
  await page.waitForSelector('.pk-overlay.open');
  await page.fill('#pkSiteName', 'Copy Room');
  await page.selectOption('#pkSiteFrom', defaultId);
  assert.equal(await page.textContent('#pkSiteNote'),
    'Its setup, targets and layouts come across. Current readings (tank level, measured pH) and saved calendar entries stay with the original.');
  await reloading(page, () => page.click('.pk-dialog-foot [data-action="0"]'));
  state = await siteState(page);
  const copyId = state.active;
  assert.deepEqual(state.sites, ['Default Site', 'Greenhouse A', '✓ Copy Room']);
  const copied = await docs(page, `users/plenk/spaces/${copyId}/tools/`);
  const tool = (k) => { const { updatedAt, ...rest } = copied[`users/plenk/spaces/${copyId}/tools/${k}`]; assert.ok(updatedAt); return rest; };
  assert.deepEqual(tool('ph'), { volume: 5 });
  assert.deepEqual(tool('topoff'), { tank: 20 });

  // Rename: the log entry made for the old name follows it.
  await chooseFromPicker(page, '[data-do="rename"]');
  await page.waitForSelector('.pk-overlay.open');
  assert.equal(await page.textContent('.pk-dialog-title'), 'Rename this site / area');
  assert.equal(await page.evaluate(() => {
    const input = document.activeElement;
    return input.id === 'pkSiteRename' && input.selectionStart === 0 && input.selectionEnd === input.value.length && input.value;
  }), 'Copy Room');
  await page.fill('#pkSiteRename', 'Flower Room 2');
  await reloading(page, () => page.click('.pk-dialog-foot [data-action="0"]'));
  state = await siteState(page);
  assert.deepEqual(state.sites, ['Default Site', 'Greenhouse A', '✓ Flower Room 2']);
  assert.equal((await docs(page, 'users/plenk/journals/crop/entries/e1'))['users/plenk/journals/crop/entries/e1'].room, 'Flower Room 2');

  // Switching to another site stores it and reloads.
  await reloading(page, () => chooseFromPicker(page, `[data-site="${defaultId}"]`));
  state = await siteState(page);
  assert.equal(state.active, defaultId);
  assert.equal(state.name, 'Default Site');

  // Delete: Cancel is the default; Escape keeps everything.
  await chooseFromPicker(page, '[data-do="delete"]');
  await page.waitForSelector('.pk-overlay.open');
  const deleteDialog = await page.evaluate(() => ({
    title: document.querySelector('.pk-dialog-title').textContent,
    body: Array.from(document.querySelectorAll('.pk-dialog-body p'), (p) => p.textContent),
    danger: document.querySelector('.pk-dialog-foot .btn-danger').textContent,
    focused: document.activeElement.textContent,
  }));
  assert.deepEqual(deleteDialog, {
    title: 'Delete Default Site?',
    body: ['Its setup, targets, layouts and plans go with it. Your fertilizers, recipes, soil and water tests and logs belong to your account and are not affected.',
      "This can't be undone."],
    danger: 'Delete site / area',
    focused: 'Cancel',
  });
  await page.keyboard.press('Escape');
  await page.waitForSelector('.pk-overlay', { state: 'detached' });
  assert.equal((await siteState(page)).sites.length, 3);

  await chooseFromPicker(page, '[data-do="delete"]');
  await page.waitForSelector('.pk-overlay.open');
  await reloading(page, () => page.click('.pk-dialog-foot .btn-danger'));
  state = await siteState(page);
  assert.deepEqual(state.sites, ['✓ Greenhouse A', 'Flower Room 2']);
  assert.equal(state.active, blankId);
  assert.deepEqual(Object.keys(await docs(page, `users/plenk/spaces/${defaultId}`)), [], 'the site and its tools are gone');
  assert.deepEqual(errors, []);
});

test('a stored active site that no longer exists falls back to the first; names stay text', async () => {
  const site = (name, ms) => JSON.stringify({ name, setup: {}, calc: null, createdAt: { __ts: ms }, updatedAt: { __ts: ms } });
  const evil = '<img src=x onerror="window.__owned=1">Bench & "1"';
  const { page, errors } = await openDemo('', {
    storage: {
      'plenk:doc:users/plenk/spaces/b2': site('Two', 2000),
      'plenk:doc:users/plenk/spaces/a1': site(evil, 1000),
      'corvane-active-space': 'gone',
    },
  });
  const state = await siteState(page);
  assert.deepEqual([state.name, state.active, state.sites], [evil, 'a1', ['✓ ' + evil, 'Two']]);
  await chooseFromPicker(page, '[data-do="delete"]');
  await page.waitForSelector('.pk-overlay.open');
  assert.equal(await page.textContent('.pk-dialog-title'), `Delete ${evil}?`);
  assert.equal(await page.evaluate(() => [document.querySelectorAll('img[src="x"]').length, window.__owned]).then(JSON.stringify), '[0,null]');
  assert.deepEqual(errors, []);
});

test('the dialog keeps focus inside, closes on Escape and gives focus back', async () => {
  const { page, errors } = await openDemo();
  await page.focus('#openDialog');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.pk-overlay.open');
  const aria = await page.evaluate(() => {
    const box = document.querySelector('.pk-dialog');
    return {
      role: box.getAttribute('role'),
      modal: box.getAttribute('aria-modal'),
      label: document.getElementById(box.getAttribute('aria-labelledby')).textContent,
      close: document.querySelector('.pk-dialog-close').getAttribute('aria-label'),
      focused: document.activeElement.id,
      selected: document.activeElement.selectionEnd - document.activeElement.selectionStart,
    };
  });
  assert.deepEqual(aria, { role: 'dialog', modal: 'true', label: 'Pick <one>', close: 'Close', focused: 'dName', selected: 7 });

  const focusName = () => page.evaluate(() => document.activeElement.id || document.activeElement.className || document.activeElement.textContent);
  const forward = [];
  for (let i = 0; i < 7; i += 1) {
    await page.keyboard.press('Tab');
    forward.push(await focusName());
  }
  // The close button, the fields, the link, then OK and Cancel, and round again; hidden and
  // disabled buttons are skipped.
  assert.deepEqual(forward, ['dKind', 'dLink', 'btn btn-primary', 'btn', 'pk-dialog-close', 'dName', 'dKind']);
  await page.focus('.pk-dialog-close');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focusName(), 'btn');

  // Focus that wanders out (a script, a click on the page behind) is brought back.
  await page.evaluate(() => document.getElementById('notes').focus());
  assert.equal(await page.evaluate(() => !!document.activeElement.closest('.pk-dialog')), true);

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.__demo.dialog);
  assert.deepEqual(await page.evaluate(() => window.__demo.dialog), { value: null, data: null });
  assert.equal(await focusName(), 'openDialog');
  // The overlay fades out before it is removed; on a busy machine it may already be gone.
  assert.equal(await page.evaluate(() => !!document.querySelector('.pk-overlay.open')), false);
  await page.waitForSelector('.pk-overlay', { state: 'detached' });

  // An action closes with its value and the collected fields; a click beside the dialog with null.
  await page.click('#openDialog');
  await page.fill('#dName', 'Bench 9');
  await page.click('.pk-dialog-foot .btn-primary');
  assert.deepEqual(await page.evaluate(() => window.__demo.dialog), { value: 'ok', data: 'Bench 9' });
  await page.click('#openDialog');
  await page.mouse.click(5, 500);
  await page.waitForFunction(() => window.__demo.dialog.value === null);
  assert.deepEqual(errors, []);
});

test('autosave shows its status texts through edit, save and failure', async () => {
  const { page, errors } = await openDemo();
  const status = () => page.evaluate(() => {
    const el = document.querySelector('#saveBtn + .autosave-status');
    return [el.getAttribute('data-state'), el.textContent];
  });
  assert.deepEqual(await status(), ['idle', 'Autosaving']);
  await page.evaluate(() => { window.__demo.holdSave = true; });
  await page.type('#notes', 'fed');
  assert.deepEqual(await status(), ['editing', 'Editing…']);
  await page.waitForFunction(() => document.querySelector('.autosave-status').dataset.state === 'saving', null, { timeout: 3000 });
  assert.deepEqual(await status(), ['saving', 'Saving…']);
  assert.equal(await page.evaluate(() => window.__demo.saves), 1, 'one save for three keystrokes');
  await page.evaluate(() => window.__demo.release());
  await page.waitForFunction(() => document.querySelector('.autosave-status').dataset.state === 'saved');
  assert.deepEqual(await status(), ['saved', 'Saved']);

  await page.evaluate(() => { window.__demo.holdSave = false; window.__demo.failSave = true; });
  await page.type('#notes', '!');
  await page.waitForFunction(() => document.querySelector('.autosave-status').dataset.state === 'error', null, { timeout: 3000 });
  assert.deepEqual(await status(), ['error', 'Not saved']);
  assert.equal(await page.evaluate(() => window.__demo.saver.pending()), true);
  assert.deepEqual(errors, []);
});

test('a folded section stays folded after a reload and opens again when its label changes', async () => {
  const { page, errors } = await openDemo();
  const view = () => page.evaluate(() => ({
    water: getComputedStyle(document.getElementById('waterBody')).display,
    tank: getComputedStyle(document.getElementById('tankBody')).display,
    stop: getComputedStyle(document.getElementById('foldStop')).display,
    toggles: Array.from(document.querySelectorAll('#foldBox [data-fold]'), (l) => [l.textContent.trim(), l.title, l.classList.contains('folded')]),
  }));
  assert.deepEqual((await view()).toggles, [['Water', 'Hide Water', false], ['Tank setup', 'Hide Tank setup', false]],
    'the section with nothing below it is left alone');
  await page.click('#foldBox .section-head .section-label');
  await page.focus('#foldBox > .section-label');
  await page.keyboard.press('Enter');
  await page.keyboard.press(' ');
  let v = await view();
  assert.deepEqual(v, { water: 'block', tank: 'none', stop: 'block', toggles: [['Water', 'Hide Water', false], ['Tank setup', 'Show Tank setup', true]] });
  assert.equal(await page.evaluate(() => localStorage.getItem('fold:demo')), '{"Tank setup":true}');

  await reloading(page, () => page.reload());
  v = await view();
  assert.equal(v.tank, 'none');

  await page.route((url) => url.pathname === '/helpers-demo.html', async (route) => {
    const html = readFileSync(new URL('helpers-demo.html', FIXTURES), 'utf8').replace('>Tank setup<', '>Tanks<');
    await route.fulfill({ status: 200, contentType: 'text/html', body: html });
  });
  await reloading(page, () => page.reload());
  v = await view();
  assert.equal(v.tank, 'block');
  assert.deepEqual(errors, []);
});

test('the detail mode comes from the address, then from what was chosen before', async () => {
  const { page, errors } = await openDemo('?mode=expert');
  const mode = () => page.evaluate(() => ({
    mode: window.__demo.getMode(),
    simple: document.body.classList.contains('ui-simple'),
    pressed: Array.from(document.querySelectorAll('#uiModeSeg button'), (b) => b.getAttribute('aria-pressed')),
    shown: Array.from(document.querySelectorAll('[data-simple], [data-adv]'), (p) => getComputedStyle(p).display !== 'none'),
  }));
  // No Expert button on this page: "expert" is ignored and a first visit is advanced.
  assert.deepEqual(await mode(), { mode: 'advanced', simple: false, pressed: ['false', 'true'], shown: [false, true] });
  await page.click('[data-uimode="simple"]');
  assert.deepEqual(await mode(), { mode: 'simple', simple: true, pressed: ['true', 'false'], shown: [true, false] });
  assert.deepEqual(await page.evaluate(() => window.__demo.modes), [['advanced', true], ['simple', false]]);
  assert.equal(await page.evaluate(() => localStorage.getItem('corvane-uimode')), '{"demo":"simple"}');
  await reloading(page, () => page.goto(new URL('helpers-demo.html', pages.url).href));
  assert.equal((await mode()).mode, 'simple');
  await reloading(page, () => page.goto(new URL('helpers-demo.html?mode=advanced', pages.url).href));
  assert.equal((await mode()).mode, 'advanced');
  assert.deepEqual(errors, []);
});

const studioView = (page) => page.evaluate(() => ({
  open: window.__demo.studio.openKey,
  drawerOpen: document.getElementById('studioDrawer').classList.contains('open'),
  title: document.getElementById('studioDrawerTitle').textContent,
  tiles: Array.from(document.querySelectorAll('#studioTiles .studio-tile:not([hidden])'),
    (b) => [b.dataset.tile, b.querySelector('.studio-tile-main').textContent, b.classList.contains('active')]),
  result: document.getElementById('result').textContent,
  closes: window.__demo.closes,
}));

test('a studio drawer that saves keeps the edits', async () => {
  const { page, errors } = await openDemo();
  const setup = await page.evaluate(() => ({
    on: window.__demo.studio.on,
    bodyClass: document.body.classList.contains('studio'),
    drawer: ['role', 'aria-labelledby', 'data-keep', 'data-fold-stop'].map((a) => document.getElementById('studioDrawer').getAttribute(a)),
    afterBar: document.getElementById('studioBar').nextElementSibling.id,
    half: Array.from(document.querySelectorAll('#studioDrawerBody .studio-half'), (e) => e.querySelector('input').id),
    tankInDrawer: !!document.querySelector('#studioDrawerBody #tankCard'),
    extra: document.querySelector('[data-tile="water"] .tile-extra')?.textContent,
  }));
  assert.deepEqual(setup, {
    on: true, bodyClass: true, drawer: ['dialog', 'studioDrawerTitle', '', ''], afterBar: 'studioDrawer',
    half: ['ec', 'alk'], tankInDrawer: true, extra: 'raw',
  });
  assert.deepEqual((await studioView(page)).tiles, [['tank', '50 gal', false], ['water', 'EC 0.4', false], ['about', '', false], ['alkTile', '', false]],
    'a tile whose visible() throws is hidden; one whose text() throws shows its label');

  await page.click('[data-tile="tank"]');
  await page.waitForFunction(() => document.getElementById('studioDrawer').classList.contains('open'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'studioDrawerTitle');
  await page.fill('#tankVol', '80');
  await page.selectOption('#ratio', '200');
  await page.click('#mediumSeg [data-medium="coco"]');
  await page.waitForFunction(() => document.querySelector('[data-tile="tank"] .studio-tile-main').textContent === '80 gal');
  let v = await studioView(page);
  assert.deepEqual([v.open, v.title, v.tiles[0]], ['tank', 'Tank and injector', ['tank', '80 gal', true]]);

  await page.click('#studioDrawerFoot [data-studio="save"]');
  v = await studioView(page);
  assert.deepEqual([v.open, v.drawerOpen, v.tiles[0], v.closes], [null, false, ['tank', '80 gal', false], [['tank', true]]]);
  assert.equal(v.result, '80 gal / 200 / coco / acid false / EC 0.4');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.tile), 'tank', 'focus goes back to the tile');

  // Escape and a click outside close keeping edits too; opening B while A is open keeps A's edits.
  await page.click('[data-tile="water"]');
  await page.fill('#ec', '0.9');
  await page.keyboard.press('Escape');
  await page.click('[data-tile="water"]');
  await page.fill('#ec', '1.1');
  await page.mouse.click(20, 700);
  await page.click('[data-tile="tank"]');
  await page.fill('#tankVol', '90');
  await page.click('[data-tile="water"]');
  v = await studioView(page);
  assert.equal(v.open, 'water');
  assert.equal(v.result, '90 gal / 200 / coco / acid false / EC 1.1');
  assert.deepEqual(v.closes.slice(1), [['water', true], ['water', true], ['tank', true]]);
  await page.click('[data-tile="water"]'); // its own tile again closes it, keeping changes
  assert.deepEqual((await studioView(page)).closes.at(-1), ['water', true]);
  assert.deepEqual(errors, []);
});

test('a studio drawer that cancels puts every field back, and the tool recomputes', async () => {
  const { page, errors } = await openDemo();
  await page.click('[data-tile="tank"]');
  await page.waitForFunction(() => document.getElementById('studioDrawer').classList.contains('open'));
  await page.fill('#tankVol', '120');
  await page.selectOption('#ratio', '200');
  // A script click: while the drawer still slides in, a pointer click can land beside the box.
  await page.$eval('#acid', (box) => box.click());
  await page.click('#mediumSeg [data-medium="coco"]');
  assert.equal((await studioView(page)).result, '120 gal / 200 / coco / acid true / EC 0.4');
  const before = await page.evaluate(() => window.__demo.recomputes);
  await page.click('#studioDrawerFoot [data-studio="cancel"]');
  const v = await studioView(page);
  assert.equal(v.result, '50 gal / 100 / soil / acid false / EC 0.4');
  assert.deepEqual(v.closes, [['tank', false]]);
  assert.deepEqual(v.tiles[0], ['tank', '50 gal', false]);
  assert.ok(await page.evaluate(() => window.__demo.recomputes) > before, 'the tool saw ordinary events');

  // A tile with `focus` opens its panel at that field and is never the active tile.
  await page.click('[data-tile="alkTile"]');
  await page.waitForFunction(() => document.getElementById('studioDrawer').classList.contains('open'));
  const focusTile = await studioView(page);
  assert.equal(focusTile.open, 'water');
  assert.deepEqual(focusTile.tiles.map((t) => t[2]), [false, true, false, false]);
  assert.deepEqual(errors, []);
});

test('when the main area is hidden studio form goes off and the cards return in order', async () => {
  const { page, errors } = await openDemo();
  const order = () => page.evaluate(() => Array.from(document.querySelectorAll('#mainArea [id]'), (e) => e.id).join(' '));
  const original = 'tankCard tankVol ratio acid mediumSeg between plainText fnCard keeper ecCell ec alk result shareResult shareEmpty secret';
  await page.click('[data-tile="water"]');
  await page.fill('#ec', '2.0');
  await page.evaluate(() => { document.getElementById('mainArea').hidden = true; });
  await page.waitForFunction(() => !window.__demo.studio.on);
  const off = await page.evaluate(() => ({
    bodyClass: document.body.className,
    bar: document.getElementById('studioBar').hidden,
    drawerBody: document.getElementById('studioDrawerBody').childElementCount,
    half: document.querySelectorAll('.studio-half').length,
    ec: document.getElementById('ec').value,
    comments: document.getElementById('mainArea').innerHTML.includes('<!--studio'),
  }));
  assert.deepEqual(off, { bodyClass: '', bar: true, drawerBody: 0, half: 0, ec: '2.0', comments: false });
  assert.deepEqual((await studioView(page)).closes, [['water', true]]);
  assert.equal(await order(), original);
  await page.evaluate(() => { document.getElementById('mainArea').hidden = false; });
  await page.waitForFunction(() => window.__demo.studio.on);
  assert.equal(await page.evaluate(() => !!document.querySelector('#studioDrawerBody #tankCard')), true);
  assert.deepEqual(errors, []);
});

test('inputs come from the page address only when they fit their field', async () => {
  const { page, errors } = await openDemo('?tankVol=1e3&ratio=300&acid=1&ec=1.5%20mS&alk=&notes=%3Cb%3Eok%3C%2Fb%3E&missing=4');
  const got = await page.evaluate(() => ({
    restored: window.__demo.restored,
    values: ['tankVol', 'ratio', 'ec', 'alk', 'notes'].map((id) => document.getElementById(id).value),
    tank: document.getElementById('tankVol').valueAsNumber,
    acid: document.getElementById('acid').checked,
  }));
  assert.deepEqual(got, {
    restored: ['tankVol', 'acid', 'ec', 'notes'],
    values: ['1e3', '100', '1.5 mS', '80', '<b>ok</b>'],
    tank: 1000,
    acid: true,
  });
  assert.deepEqual(errors, []);
});

test('"Copy link to this result" puts the inputs in the address and offers the link', async () => {
  const { page, errors } = await openDemo('?notes=first');
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.fill('#notes', 'bed 2 & 3');
  const entries = await page.evaluate(() => history.length);
  await page.click('#shareResult');
  await page.waitForFunction(() => document.getElementById('shareResult').textContent === 'Link copied');
  const after = await page.evaluate(async () => ({
    disabled: document.getElementById('shareResult').disabled,
    address: location.href,
    clip: await navigator.clipboard.readText(),
  }));
  const expectedQuery = '?tankVol=50&ratio=100&acid=0&ec=0.4&notes=bed+2+%26+3&u=i&s=';
  assert.equal(after.disabled, true);
  assert.ok(after.address.startsWith(new URL('helpers-demo.html' + expectedQuery, pages.url).href), after.address);
  assert.ok(after.clip.startsWith(new URL('s/demo' + expectedQuery, pages.url).href), after.clip);
  assert.equal(await page.evaluate(() => history.length), entries, 'no new history entry');
  await page.waitForFunction(() => document.getElementById('shareResult').textContent === 'Copy link to this result', null, { timeout: 3000 });
  assert.equal(await page.evaluate(() => document.getElementById('shareResult').disabled), false);

  // The address just made opens the same inputs and state again.
  await reloading(page, () => page.reload());
  assert.deepEqual(await page.evaluate(() => [document.getElementById('notes').value, window.__demo.state]),
    ['bed 2 & 3', { beds: [{ w: 4, name: 'Bed ✓' }] }]);

  await page.evaluate(() => { window.__demo.refuse = true; });
  await page.click('#shareResult');
  assert.equal(await page.textContent('#shareResult'), 'Pick a plant first');

  await page.fill('#notes', '');
  await page.click('#shareEmpty');
  await page.waitForFunction(() => document.getElementById('shareEmpty').textContent === 'Link copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), new URL('helpers-demo.html', pages.url).href);
  assert.deepEqual(errors, []);
});

test('a dialog opened from a dialog keeps focus, and Escape closes only the top one', async () => {
  const { page, errors } = await openDemo();
  await page.evaluate(async () => {
    const { dialog } = await import('./assets/lib/dialog.js');
    window.__outer = dialog({ title: 'Outer', body: '<button type="button" id="more">More</button>', focus: '#more' });
    await new Promise((r) => requestAnimationFrame(r));
    window.__inner = dialog({ title: 'Inner', body: '<input id="innerField">', focus: '#innerField' });
  });
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => !!document.activeElement.closest('.pk-overlay:last-of-type')), true);
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => window.__inner), { value: null, data: null });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'more');
  assert.equal(await page.locator('.pk-overlay.open').count(), 1, 'the outer dialog stays open');
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => window.__outer), { value: null, data: null });
  assert.deepEqual(errors, []);
});

test('a plain studio panel has no Save or Cancel, and the tool steers the drawer through its handle', async () => {
  const { page, errors } = await openDemo();
  await page.evaluate(() => window.__demo.studio.open('about'));
  await page.waitForFunction(() => document.getElementById('studioDrawer').classList.contains('open'));
  const plain = await page.evaluate(() => ({
    open: window.__demo.studio.openKey,
    foot: document.getElementById('studioDrawerFoot').hidden,
    parts: Array.from(document.querySelector('.studio-panel[data-panel="about"]').children, (e) => e.id || e.firstElementChild.id),
    grid: document.querySelector('.studio-panel[data-panel="about"]').classList.contains('settings-grid'),
  }));
  assert.deepEqual(plain, { open: 'about', foot: true, parts: ['plainText', 'fnCard'], grid: false });

  // Clicks on keepOpen elements and Escape refused by keepEscape leave it open.
  await page.click('#keeper', { force: true });
  await page.evaluate(() => { window.__demo.holdEscape = true; });
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.__demo.studio.openKey), 'about');
  await page.evaluate(() => { window.__demo.holdEscape = false; });
  await page.click('#studioDrawer [data-studio="close"]');
  assert.deepEqual(await page.evaluate(() => [window.__demo.studio.openKey, window.__demo.closes]), [null, [['about', true]]]);

  // A tile whose visible() turns false disappears at the next redraw.
  await page.evaluate(() => { window.__demo.showAbout = false; window.__demo.studio.refresh(); });
  assert.equal(await page.isHidden('[data-tile="about"]'), true);
  // Opening while studio form is off does nothing.
  await page.evaluate(() => { document.getElementById('mainArea').hidden = true; });
  await page.waitForFunction(() => !window.__demo.studio.on);
  await page.evaluate(() => window.__demo.studio.open('tank'));
  assert.equal(await page.evaluate(() => window.__demo.studio.openKey), null);
  assert.deepEqual(errors, []);
});
