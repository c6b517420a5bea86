import { AddPhotoIllustrator } from "@/assets/illustrations";
import { useProfilePhotoUrl } from "@/shared";
import { settingAction } from "../stores/setting.store";

/** The photo button: shows the photo (or the placeholder) and picks a new one. */
export function PictureProfile() {
  const url = useProfilePhotoUrl();
  return (
    <button
      type="button"
      aria-label="Foto depan"
      onClick={() => void settingAction.setPictureProfile().catch((error: unknown) => console.error(error))}
      className="group relative flex size-[12.5rem] cursor-pointer items-center justify-center overflow-hidden rounded-[1rem] border-2 border-dashed border-cape-200"
    >
      {url ? (
        <>
          <img src={url} alt="Foto profil" className="size-full object-cover object-center" />
          <span className="absolute inset-0 flex items-center justify-center bg-black/10 opacity-0 backdrop-blur-[2px] transition duration-200 group-hover:opacity-100">
            <span className="rounded-full bg-white px-[1rem] py-[0.5rem] text-[0.875rem] font-medium text-gray-700">
              Ganti Foto Profile
            </span>
          </span>
        </>
      ) : (
        <span className="flex flex-col items-center gap-[0.5rem] text-center">
          <AddPhotoIllustrator className="size-[3rem] opacity-60" />
          <span className="text-[0.8rem]">
            <span className="font-medium text-chill">Klik {"\u00a0"}</span>
            <span>untuk menambah foto</span>
          </span>
          <span className="text-[0.75rem] text-gray-400">.jpg &amp; .jpeg</span>
        </span>
      )}
    </button>
  );
}
