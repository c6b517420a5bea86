// The teacher's profile photo as the pages show it: the settings page changes it, the dashboard's
// home shows it too.
import { useEffect, useState } from "react";
import { createStore } from "./store";

export interface ProfilePhotoState {
  /** The profile photo's bytes, or null while there is none. */
  profile_blob: Blob | null;
}

export const profilePhotoStore = createStore<ProfilePhotoState>({ profile_blob: null });

/** An object URL of the profile photo while there is one; revoked when the photo changes. */
export function useProfilePhotoUrl(): string | null {
  const blob = profilePhotoStore((s) => s.profile_blob);
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!blob) {
      setUrl(null);
      return;
    }
    const next = URL.createObjectURL(blob);
    setUrl(next);
    return () => URL.revokeObjectURL(next);
  }, [blob]);
  return url;
}
