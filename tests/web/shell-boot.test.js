import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

// The page boot only needs the html element's class list and the window's reveal function.
const classes = new Set();
globalThis.window = globalThis;
globalThis.document = {
  documentElement: { classList: { remove: (c) => classes.delete(c), add: (c) => classes.add(c) } },
};

const { bootPage } = await import('../../web/assets/lib/boot.js');

beforeEach(() => {
  classes.clear();
  classes.add('booting');
  delete globalThis.corvaneReveal;
});

test('boot runs start once with the local user, awaits it, then reveals', async () => {
  const calls = [];
  globalThis.corvaneReveal = () => calls.push('reveal');
  await bootPage(async (user) => {
    calls.push('start ' + user.uid);
    await new Promise((r) => setTimeout(r, 5));
    calls.push('start done');
  });
  assert.deepEqual(calls, ['start plenk', 'start done', 'reveal']);
});

test('a start that throws or rejects still reveals the page', async () => {
  for (const start of [() => { throw new Error('boom'); }, async () => { throw new Error('late boom'); }]) {
    classes.add('booting');
    const warn = console.warn;
    console.warn = () => {};
    try {
      await bootPage(start);
    } finally {
      console.warn = warn;
    }
    assert.equal(classes.has('booting'), false);
  }
});

test('without the theme script the booting class is removed', async () => {
  await bootPage(() => {});
  assert.equal(classes.has('booting'), false);
});
