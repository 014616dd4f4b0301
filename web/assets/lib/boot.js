// Page boot shared by every tool script: wait for the local user, run the tool's start once,
// then show the page whatever happened.
import { auth, onAuthStateChanged } from './store.js';

/** Reveal the page: the theme script's loader if present, else just drop "booting". */
export function revealPage() {
  if (typeof window.corvaneReveal === 'function') window.corvaneReveal();
  else document.documentElement.classList.remove('booting');
}

/**
 * Wait for the local user, call `start(user)` once and await it, then reveal the page.
 * A failing start is swallowed so the page still shows what it built.
 */
export function bootPage(start) {
  return new Promise((resolve) => {
    let started = false;
    let unsubscribe = null;
    unsubscribe = onAuthStateChanged(auth, async (user) => {
      if (started) return;
      started = true;
      if (typeof unsubscribe === 'function') unsubscribe();
      try {
        await start(user);
      } catch (err) {
        console.warn('Page start failed', err);
      }
      revealPage();
      resolve();
    });
    // The store may call back before returning the unsubscribe function.
    if (started && typeof unsubscribe === 'function') unsubscribe();
  });
}
