import { useEffect, useState } from "react";
import { useSettingStore } from "./setting.store";

/** An object URL of the profile photo while there is one; revoked when the photo changes. */
export function useProfilePhotoUrl(): string | null {
  const blob = useSettingStore((s) => s.profile_blob);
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
