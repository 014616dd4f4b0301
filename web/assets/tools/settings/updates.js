// What the update controls show for each answer of the desktop program. Pure: the page turns
// these records into text, classes and visibility.

export const UPDATE_TEXTS = Object.freeze({
  check: 'Check for updates',
  checking: 'Checking',
  install: 'Update',
  installing: 'Updating',
  retry: 'Try again',
  offline: 'Checking for updates needs the internet.',
  installFailed: "The update didn't finish. Check the connection and try again.",
  folderCopy: 'Folder copy',
  desktopOnly: 'Updates come with the desktop app.',
});

/** The bridge object when the page runs inside the desktop program (it can invoke commands), else null. */
export function hostBridge(bridge) {
  return bridge && bridge.core && typeof bridge.core.invoke === 'function' ? bridge : null;
}

/** The version line: "Version 1.0.5" inside the desktop program, "Folder copy" outside it. */
export function versionText(version) {
  return version ? `Version ${version}` : UPDATE_TEXTS.folderCopy;
}

/**
 * The outcome of a check: `offered` is what check_update answered (a version or null), or
 * `failed` is true when it failed.
 * @returns {{status: {text: string, style: string}, panelTitle: string|null, message: string}}
 */
export function checkOutcome({ offered, failed }) {
  if (failed) return { status: { text: 'Offline', style: 'warn' }, panelTitle: null, message: UPDATE_TEXTS.offline };
  if (typeof offered === 'string' && offered) {
    return { status: { text: 'Update ready', style: 'new' }, panelTitle: `Version ${offered} is ready`, message: '' };
  }
  return { status: { text: 'Up to date', style: 'ok' }, panelTitle: null, message: '' };
}
