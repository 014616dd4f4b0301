// When the shell should run the reminder check: reminders switched on, and an hour since the
// last check. The check itself belongs to the reminder script.
export const NOTIFY_KEY = 'plenk:notify';
export const NOTIFY_CHECKED_KEY = 'plenk:notify:checked';
export const CHECK_INTERVAL_MS = 3_600_000;
export const FIRST_TEST_DELAY_MS = 3_000;
export const TEST_EVERY_MS = 600_000;

/** True when a reminder check is due at time `now` (milliseconds). */
export function reminderCheckDue(storage, now) {
  let on = false;
  let checked = 0;
  try {
    const prefs = JSON.parse(storage.getItem(NOTIFY_KEY) || 'null');
    on = !!prefs && prefs.on === true;
  } catch {
    on = false;
  }
  if (!on) return false;
  try {
    const n = Number(storage.getItem(NOTIFY_CHECKED_KEY));
    checked = Number.isFinite(n) ? n : 0;
  } catch {
    checked = 0;
  }
  return now - checked >= CHECK_INTERVAL_MS;
}
